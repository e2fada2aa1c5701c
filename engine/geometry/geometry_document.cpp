#include "engine/geometry/geometry_document.h"

#include "engine/document/binary_document_reader.h"
#include "engine/document/binary_document_writer.h"
#include "engine/document/document_reader.h"
#include "engine/document/document_scope_guard.h"
#include "engine/document/document_writer.h"
#include "engine/foundation/binary_blob.h"
#include "engine/geometry/geometry_reflection.h"
#include "engine/geometry/typed_document_file.h"
#include "engine/reflection/serialization.h"
#include "engine/reflection/type.h"
#include "engine/reflection/type_registry.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <type_traits>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vx::core {
namespace {

static_assert(std::endian::native == std::endian::little, "blobs hold the engine's little-endian values as they are");

// A binary "Count" may exceed what its blob holds (the elements past the blob are left at their
// defaults), but only by this much: a few bytes must not ask for gigabytes.
constexpr uint64_t kUnbackedElementLimit = 65536;

// How the elements of one array sit in a blob. Raw elements are copied as they are in memory.
template <class T> struct RawCodec {
	static constexpr uint32_t size = sizeof(T);
	static void Pack(const T *values, uint32_t n, char *out) { std::memcpy(out, values, size_t(n) * size); }
	static void Unpack(const char *in, uint32_t n, T *values) { std::memcpy(values, in, size_t(n) * size); }
};
static_assert(sizeof(Vector2) == 8 && sizeof(Vector3) == 12 && sizeof(Color) == 16 && sizeof(Matrix4) == 48 &&
                  sizeof(GeometrySkin) == 12,
              "the blob layouts are these types' memory layouts");

// Packs n directions stored as 3n floats: each float times 127, NaN as 0, clamped to the byte's
// range and cut toward zero.
void PackDirections(const float *__restrict in, size_t n, int8_t *__restrict out) {
	const size_t total = 3 * n;
	size_t i = 0;
#if defined(__SSE2__)
	// Sixteen values at a time: the clamp makes the saturating packs exact, so the bytes are those of
	// the plain loop below.
	const __m128 scale = _mm_set1_ps(127.f), low = _mm_set1_ps(-128.f), high = _mm_set1_ps(127.f);
	auto quarter = [&](const float *values) {
		__m128 scaled = _mm_mul_ps(_mm_loadu_ps(values), scale);
		scaled = _mm_and_ps(scaled, _mm_cmpord_ps(scaled, scaled));
		return _mm_cvttps_epi32(_mm_min_ps(_mm_max_ps(scaled, low), high));
	};
	for (; i + 16 <= total; i += 16) {
		const __m128i first = _mm_packs_epi32(quarter(in + i), quarter(in + i + 4));
		const __m128i second = _mm_packs_epi32(quarter(in + i + 8), quarter(in + i + 12));
		_mm_storeu_si128(reinterpret_cast<__m128i *>(out + i), _mm_packs_epi16(first, second));
	}
#endif
	for (; i < total; ++i) {
		float scaled = in[i] * 127.f;
		// The conversion to int cuts toward zero and is defined only in range: clamp first. NaN is 0.
		scaled = scaled != scaled ? 0.f : scaled;
		scaled = scaled < -128.f ? -128.f : scaled;
		scaled = scaled > 127.f ? 127.f : scaled;
		out[i] = int8_t(int(scaled));
	}
}

// Each direction's bytes over their own length, which is the bytes over 127 normalised: the scale
// cancels, so a byte vector along an axis reads back as exactly 1. The zero vector stays zero.
void UnpackDirectionsOneByOne(const int8_t *__restrict in, size_t n, float *__restrict out) {
	for (size_t i = 0; i < n; ++i) {
		const int32_t x = in[3 * i], y = in[3 * i + 1], z = in[3 * i + 2];
		const int32_t squared = x * x + y * y + z * z;
		const float length = squared > 0 ? std::sqrt(float(squared)) : 1.f;
		out[3 * i] = float(x) / length;
		out[3 * i + 1] = float(y) / length;
		out[3 * i + 2] = float(z) / length;
	}
}

#if defined(__SSE2__)
// Four directions at a time, with the same operations as one by one (the squares are small
// integers, exact in floats), so the values are the same to the bit.
void UnpackDirections(const int8_t *__restrict in, size_t n, float *__restrict out) {
	const __m128 zero = _mm_setzero_ps(), one = _mm_set1_ps(1.f);
	size_t i = 0;
	for (; i + 4 <= n; i += 4) {
		// Exactly the twelve bytes, sign-extended to twelve 32-bit integers.
		const int8_t *bytes = in + 3 * i;
		int32_t last;
		std::memcpy(&last, bytes + 8, 4);
		const __m128i packed =
		    _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(bytes)), _mm_cvtsi32_si128(last));
		const __m128i low = _mm_srai_epi16(_mm_unpacklo_epi8(packed, packed), 8);
		const __m128i high = _mm_srai_epi16(_mm_unpackhi_epi8(packed, packed), 8);
		// a = x0 y0 z0 x1, b = y1 z1 x2 y2, c = z2 x3 y3 z3
		const __m128 a = _mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpacklo_epi16(low, low), 16));
		const __m128 b = _mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpackhi_epi16(low, low), 16));
		const __m128 c = _mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpacklo_epi16(high, high), 16));
		const __m128 x = _mm_shuffle_ps(a, _mm_shuffle_ps(b, c, _MM_SHUFFLE(1, 1, 2, 2)), _MM_SHUFFLE(2, 0, 3, 0));
		const __m128 y = _mm_shuffle_ps(_mm_shuffle_ps(a, b, _MM_SHUFFLE(0, 0, 1, 1)),
		                                _mm_shuffle_ps(b, c, _MM_SHUFFLE(2, 2, 3, 3)), _MM_SHUFFLE(2, 0, 2, 0));
		const __m128 z = _mm_shuffle_ps(_mm_shuffle_ps(a, b, _MM_SHUFFLE(1, 1, 2, 2)),
		                                _mm_shuffle_ps(c, c, _MM_SHUFFLE(3, 3, 0, 0)), _MM_SHUFFLE(2, 0, 2, 0));
		const __m128 squared = _mm_add_ps(_mm_add_ps(_mm_mul_ps(x, x), _mm_mul_ps(y, y)), _mm_mul_ps(z, z));
		const __m128 nonzero = _mm_cmpgt_ps(squared, zero);
		const __m128 length = _mm_or_ps(_mm_and_ps(nonzero, _mm_sqrt_ps(squared)), _mm_andnot_ps(nonzero, one));
		float *values = out + 3 * i;
		_mm_storeu_ps(values, _mm_div_ps(a, _mm_shuffle_ps(length, length, _MM_SHUFFLE(1, 0, 0, 0))));
		_mm_storeu_ps(values + 4, _mm_div_ps(b, _mm_shuffle_ps(length, length, _MM_SHUFFLE(2, 2, 1, 1))));
		_mm_storeu_ps(values + 8, _mm_div_ps(c, _mm_shuffle_ps(length, length, _MM_SHUFFLE(3, 3, 3, 2))));
	}
	UnpackDirectionsOneByOne(in + 3 * i, n - i, out + 3 * i);
}
#else
void UnpackDirections(const int8_t *__restrict in, size_t n, float *__restrict out) {
	UnpackDirectionsOneByOne(in, n, out);
}
#endif

// Directions, or tangent frames as their two directions T and B in turn.
template <class T, uint32_t directions> struct DirectionCodec {
	static_assert(sizeof(T) == directions * sizeof(Vector3), "packed as consecutive directions");
	static constexpr uint32_t size = 3 * directions;
	static void Pack(const T *values, uint32_t n, char *out) {
		PackDirections(reinterpret_cast<const float *>(values), size_t(n) * directions,
		               reinterpret_cast<int8_t *>(out));
	}
	static void Unpack(const char *in, uint32_t n, T *values) {
		UnpackDirections(reinterpret_cast<const int8_t *>(in), size_t(n) * directions,
		                 reinterpret_cast<float *>(values));
	}
};
using NormalCodec = DirectionCodec<Vector3, 1>;
using TangentFrameCodec = DirectionCodec<TangentFrame, 2>;

bool ScopeIs(const IDocumentReader &reader, const char *name) { return reader.GetScopeName() == name; }

const Type *RegisteredType(const Type *geometry_type, const char *name) {
	TypeRegistry *registry = geometry_type ? geometry_type->GetRegistry() : nullptr;
	return (registry ? *registry : GetTypeRegistry()).GetType(name);
}

// A blob value's bytes. The NBIN reader hands them over in place, so a large array is copied once,
// from the document into the array; other readers fill a copy.
struct BlobBytes {
	const char *data = nullptr;
	uint64_t size = 0;
	BinaryBlob copy;
};

bool ReadBlob(IDocumentReader &reader, const char *name, BlobBytes &out) {
	if (const auto *nbin = dynamic_cast<const BinaryDocumentReader *>(&reader)) {
		uint32_t size = 0;
		if (!nbin->ReadBytes(name, out.data, size))
			return false;
		out.size = size;
		return true;
	}
	if (!reader.ReadBinaryBlob(name, out.copy))
		return false;
	out.data = out.copy.GetData();
	out.size = out.copy.GetDataSize();
	return true;
}

// The NBIN writer takes the bytes as they are; other writers get them in a blob.
bool WriteBlob(IDocumentWriter &writer, const char *name, const void *data, uint64_t size) {
	if (auto *nbin = dynamic_cast<BinaryDocumentWriter *>(&writer))
		return nbin->WriteBytes(name, data, size);
	BinaryBlob blob;
	return blob.Write(data, size) && writer.WriteBinaryBlob(name, blob);
}

template <class Codec, class T> bool WritePacked(IDocumentWriter &writer, const array<T> &values) {
	const uint64_t bytes = uint64_t(values.count()) * Codec::size;
	if constexpr (std::is_same_v<Codec, RawCodec<T>>) {
		return WriteBlob(writer, "Data", values.data(), bytes);
	} else {
		// Packed straight into the NBIN writer's body when it is one.
		if (auto *nbin = dynamic_cast<BinaryDocumentWriter *>(&writer)) {
			char *out = nbin->AppendBytes("Data", bytes);
			if (out)
				Codec::Pack(values.data(), values.count(), out);
			return out != nullptr;
		}
		std::vector<char> packed(bytes);
		Codec::Pack(values.data(), values.count(), packed.data());
		return WriteBlob(writer, "Data", packed.data(), bytes);
	}
}

// "Count" and the elements packed into "Data", in a scope of the array's name.
template <class Codec, class T>
void WriteBinaryArray(IDocumentWriter &writer, const char *scope, const array<T> &values) {
	if (values.empty())
		return;
	DocumentScopeGuard guard(writer);
	if (!guard.EnterScope(scope))
		return;
	writer.WriteUnsignedInt("Count", values.count());
	WritePacked<Codec>(writer, values);
}

// Sizes the array to "Count" and reads what "Data" holds of it; the rest is left at defaults.
template <class Codec, class T> void ReadBinaryArray(IDocumentReader &reader, array<T> &values) {
	unsigned int count = 0;
	if (!reader.ReadUnsignedInt("Count", count))
		return;
	BlobBytes blob;
	const bool has_data = ReadBlob(reader, "Data", blob);
	const uint64_t held = has_data ? blob.size / Codec::size : 0;
	// Every element is written below, read or defaulted.
	if (count > held + kUnbackedElementLimit || !values.allocate_for_overwrite(count))
		return;
	const uint32_t read = uint32_t(std::min<uint64_t>(std::min<uint64_t>(count, held), values.count()));
	if (read)
		Codec::Unpack(blob.data, read, values.data());
	for (uint32_t i = read; i < values.count(); ++i)
		values[i] = T();
}

// One element scope per value, each holding the value as the generic serializer writes it.
template <class T>
void WriteTextArray(IDocumentWriter &writer, const char *scope, const char *element, const array<T> &values,
                    const Type *type, SerializationContext *context) {
	if (values.empty())
		return;
	DocumentScopeGuard guard(writer);
	if (!guard.EnterScope(scope))
		return;
	for (const T &value : values) {
		DocumentScopeGuard item(writer);
		if (item.EnterScope(element))
			Serialize(writer, &value, type, context, "value");
	}
}

// Sizes the array to the element scopes and reads them in order, stopping at the first that cannot
// be read; scopes of other names are skipped.
template <class T>
void ReadTextArray(IDocumentReader &reader, const char *element, array<T> &values, const Type *type,
                   DeserializationContext *context) {
	const unsigned int count = reader.GetChildCount(element);
	if (!values.allocate(count) || !reader.EnterFirstChild())
		return;
	uint32_t slot = 0;
	do {
		if (!ScopeIs(reader, element))
			continue;
		if (slot >= values.count() || !Deserialize(reader, &values[slot], type, context, "value")) {
			reader.ExitScope();
			return;
		}
		++slot;
	} while (reader.EnterSibling());
}

void WritePolygons(IDocumentWriter &writer, const Geometry &geometry, bool binary) {
	DocumentScopeGuard guard(writer);
	if (!guard.EnterScope("Polygon"))
		return;
	const array<Polygon> &polygons = geometry.Primitive;
	writer.WriteUnsignedInt("Count", polygons.count());
	if (binary) {
		const size_t bytes = size_t(polygons.count()) * 2;
		auto pack = [&polygons](char *out) {
			for (uint32_t i = 0; i < polygons.count(); ++i) {
				out[2 * size_t(i)] = char(polygons[i].Size);
				out[2 * size_t(i) + 1] = char(polygons[i].Material);
			}
		};
		// Packed straight into the NBIN writer's body when it is one.
		if (auto *nbin = dynamic_cast<BinaryDocumentWriter *>(&writer)) {
			if (char *out = nbin->AppendBytes("Data", bytes))
				pack(out);
			return;
		}
		std::vector<char> packed(bytes);
		pack(packed.data());
		WriteBlob(writer, "Data", packed.data(), packed.size());
		return;
	}
	for (const Polygon &polygon : polygons) {
		DocumentScopeGuard shape(writer);
		if (!shape.EnterScope("Shape"))
			continue;
		writer.WriteUnsignedInt("Size", polygon.Size);
		if (polygon.Material != 0)
			writer.WriteUnsignedInt("Material", polygon.Material);
	}
}

// False when the document is damaged beyond a partial read: a polygon blob shorter than its count.
bool ReadBinaryPolygons(IDocumentReader &reader, Geometry &geometry) {
	unsigned int count = 0;
	BlobBytes blob;
	if (!reader.ReadUnsignedInt("Count", count) || !ReadBlob(reader, "Data", blob))
		return true;
	if (blob.size / 2 < count)
		return false;
	if (!geometry.Primitive.allocate_for_overwrite(count))
		return true;
	const char *in = blob.data;
	for (uint32_t i = 0; i < count; ++i) {
		Polygon &polygon = geometry.Primitive[i];
		polygon = Polygon();
		polygon.Size = uint8_t(in[2 * i]);
		polygon.Material = uint8_t(in[2 * i + 1]);
	}
	return true;
}

// False when the number of child scopes differs from "Count".
bool ReadTextPolygons(IDocumentReader &reader, Geometry &geometry) {
	unsigned int count = 0;
	if (!reader.ReadUnsignedInt("Count", count))
		return true;
	if (reader.GetChildCount() != count)
		return false;
	if (!geometry.Primitive.allocate(count) || count == 0 || !reader.EnterFirstChild())
		return true;
	uint32_t i = 0;
	do {
		Polygon &polygon = geometry.Primitive[i++];
		polygon = Polygon();
		reader.ReadUnsignedByte("Size", polygon.Size);
		reader.ReadUnsignedByte("Material", polygon.Material);
	} while (i < count && reader.EnterSibling());
	if (i == count)
		reader.ExitScope();
	return true;
}

// Each "Set" child appends a channel (up to the geometry's channel limit).
template <class ReadSet> void ReadUVSets(IDocumentReader &reader, Geometry &geometry, ReadSet read_set) {
	if (!reader.EnterFirstChild())
		return;
	do {
		if (!ScopeIs(reader, "Set") || geometry.VertexUVSet.size() >= Geometry::MaxUVChannels)
			continue;
		UVSet *set = geometry.VertexUVSet.push_back(UVSet());
		read_set(*set);
	} while (reader.EnterSibling());
}

void WriteUVSets(IDocumentWriter &writer, const Geometry &geometry, bool binary, const Type *uv_type,
                 SerializationContext *context) {
	DocumentScopeGuard guard(writer);
	if (!guard.EnterScope("UV"))
		return;
	writer.WriteUnsignedInt("Count", geometry.VertexUVSet.size());
	for (const UVSet &set : geometry.VertexUVSet) {
		if (set.empty())
			continue;
		if (binary) {
			WriteBinaryArray<RawCodec<Vector2>>(writer, "Set", set);
			continue;
		}
		DocumentScopeGuard set_scope(writer);
		if (!set_scope.EnterScope("Set"))
			continue;
		for (const Vector2 &uv : set) {
			DocumentScopeGuard item(writer);
			if (item.EnterScope("UV"))
				Serialize(writer, &uv, uv_type, context, "value");
		}
	}
}

void WriteBones(IDocumentWriter &writer, const Geometry &geometry) {
	if (geometry.BoneName.empty())
		return;
	DocumentScopeGuard guard(writer);
	if (!guard.EnterScope("Bone"))
		return;
	for (const string &bone : geometry.BoneName) {
		DocumentScopeGuard item(writer);
		if (item.EnterScope("Name"))
			writer.WriteString("value", bone);
	}
}

void ReadBones(IDocumentReader &reader, Geometry &geometry) {
	const unsigned int count = reader.GetChildCount("Name");
	if (!geometry.BoneName.allocate(count) || !reader.EnterFirstChild())
		return;
	uint32_t slot = 0;
	do {
		if (ScopeIs(reader, "Name") && slot < geometry.BoneName.count())
			reader.ReadString("value", geometry.BoneName[slot++]);
	} while (reader.EnterSibling());
}

void WriteMaterials(IDocumentWriter &writer, const Geometry &geometry) {
	DocumentScopeGuard guard(writer);
	if (!guard.EnterScope("Materials"))
		return;
	for (uint32_t i = 0; i < geometry.GetMaterialCount(); ++i) {
		DocumentScopeGuard item(writer);
		if (!item.EnterScope("Material"))
			continue;
		const char *path = geometry.GetMaterial(int(i));
		if (path && path[0])
			writer.WriteString("Name", string(path));
	}
}

void ReadMaterials(IDocumentReader &reader, Geometry &geometry) {
	const unsigned int count = reader.GetChildCount("Material");
	if (!geometry.AllocateMaterialTable(count) || !reader.EnterFirstChild())
		return;
	uint32_t slot = 0;
	do {
		if (!ScopeIs(reader, "Material"))
			continue;
		string path;
		if (reader.ReadString("Name", path))
			geometry.SetMaterial(int(slot), path.c_str());
		++slot;
	} while (reader.EnterSibling());
}

void WriteValues(IDocumentWriter &writer, const Geometry &geometry) {
	if (!geometry.LodProxy.empty())
		writer.WriteString("LodProxy", geometry.LodProxy);
	if (geometry.LodDistance != 100.f)
		writer.WriteFloat("LodDistance", geometry.LodDistance);
	if (geometry.flags & Geometry::LodProxyNull)
		writer.WriteBool("LodNull", true);
	if (!geometry.ShadowProxy.empty())
		writer.WriteString("ShadowProxy", geometry.ShadowProxy);
	if (geometry.flags & Geometry::ShadowProxyNull)
		writer.WriteBool("ShadowLodNull", true);
}

void ReadFlag(IDocumentReader &reader, const char *name, Geometry &geometry, uint32_t flag) {
	bool set = false;
	reader.ReadBool(name, set);
	geometry.flags = set ? geometry.flags | flag : geometry.flags & ~flag;
}

void ReadValues(IDocumentReader &reader, Geometry &geometry) {
	geometry.LodProxy = string();
	reader.ReadString("LodProxy", geometry.LodProxy);
	geometry.LodDistance = 100.f;
	reader.ReadFloat("LodDistance", geometry.LodDistance);
	ReadFlag(reader, "LodNull", geometry, Geometry::LodProxyNull);
	geometry.ShadowProxy = string();
	reader.ReadString("ShadowProxy", geometry.ShadowProxy);
	ReadFlag(reader, "ShadowLodNull", geometry, Geometry::ShadowProxyNull);
}

void ReadBinaryScope(IDocumentReader &reader, const string &scope, Geometry &geometry) {
	if (scope == "Vertex")
		ReadBinaryArray<RawCodec<Vector3>>(reader, geometry.Vertex);
	else if (scope == "PrimitiveBinding")
		ReadBinaryArray<RawCodec<uint32_t>>(reader, geometry.PrimitiveBinding);
	else if (scope == "VertexColor")
		ReadBinaryArray<RawCodec<Color>>(reader, geometry.VertexColor);
	else if (scope == "VertexSkin")
		ReadBinaryArray<RawCodec<GeometrySkin>>(reader, geometry.VertexSkin);
	else if (scope == "VertexNormal")
		ReadBinaryArray<NormalCodec>(reader, geometry.VertexNormal);
	else if (scope == "VertexTangentFrame")
		ReadBinaryArray<TangentFrameCodec>(reader, geometry.VertexTangentFrame);
	else if (scope == "PrimitiveNormal")
		ReadBinaryArray<NormalCodec>(reader, geometry.PrimitiveNormal);
	else if (scope == "BoneBindPose")
		ReadBinaryArray<RawCodec<Matrix4>>(reader, geometry.BoneBindPose);
	else if (scope == "UV")
		ReadUVSets(reader, geometry, [&](UVSet &set) { ReadBinaryArray<RawCodec<Vector2>>(reader, set); });
}

void ReadTextScope(IDocumentReader &reader, const string &scope, Geometry &geometry, const Type *type,
                   DeserializationContext *context) {
	auto read = [&](const char *element, auto &values, const char *element_type) {
		ReadTextArray(reader, element, values, RegisteredType(type, element_type), context);
	};
	if (scope == "Vertex")
		read("Vector", geometry.Vertex, "vx::Vector3");
	else if (scope == "PrimitiveBinding")
		read("Index", geometry.PrimitiveBinding, "unsigned int");
	else if (scope == "VertexColor")
		read("Color", geometry.VertexColor, "vx::Color");
	else if (scope == "VertexSkin")
		read("Skin", geometry.VertexSkin, "vx::core::GeometrySkin");
	else if (scope == "VertexNormal")
		read("Vector", geometry.VertexNormal, "vx::Vector3");
	else if (scope == "VertexTangentFrame")
		read("Frame", geometry.VertexTangentFrame, "vx::core::TangentFrame");
	else if (scope == "PrimitiveNormal")
		read("Vector", geometry.PrimitiveNormal, "vx::Vector3");
	else if (scope == "BoneBindPose")
		read("Matrix", geometry.BoneBindPose, "vx::Matrix4");
	else if (scope == "UV")
		ReadUVSets(reader, geometry, [&](UVSet &set) {
			ReadTextArray<Vector2>(reader, "UV", set, RegisteredType(type, "vx::Vector2"), context);
		});
}

// Reads the children of "Geometry" (the reader stands in the first one); false for a damaged
// polygon scope, with the reader back in "Geometry" either way.
bool ReadChildren(IDocumentReader &reader, Geometry &geometry, const Type *type, DeserializationContext *context) {
	const bool binary = reader.HasBinarySupport();
	do {
		const string scope = reader.GetScopeName();
		bool intact = true;
		if (scope == "Bone")
			ReadBones(reader, geometry);
		else if (scope == "Materials")
			ReadMaterials(reader, geometry);
		else if (scope == "Polygon")
			intact = binary ? ReadBinaryPolygons(reader, geometry) : ReadTextPolygons(reader, geometry);
		else if (binary)
			ReadBinaryScope(reader, scope, geometry);
		else
			ReadTextScope(reader, scope, geometry, type, context);
		if (!intact) {
			reader.ExitScope();
			return false;
		}
	} while (reader.EnterSibling());
	return true;
}

// About the bytes the binary form of the geometry's arrays takes, so that the writer's buffer grows
// once instead of being copied over as it doubles.
uint64_t BinaryBodyEstimate(const Geometry &geometry) {
	constexpr uint64_t per_scope = 64; // names, counts and scope heads
	uint64_t bytes = 16 * per_scope + uint64_t(geometry.Primitive.count()) * 2;
	auto add = [&bytes](const auto &values, uint64_t size) { bytes += uint64_t(values.count()) * size; };
	add(geometry.Vertex, RawCodec<Vector3>::size);
	add(geometry.PrimitiveBinding, RawCodec<uint32_t>::size);
	add(geometry.VertexColor, RawCodec<Color>::size);
	add(geometry.VertexSkin, RawCodec<GeometrySkin>::size);
	add(geometry.VertexNormal, NormalCodec::size);
	add(geometry.VertexTangentFrame, TangentFrameCodec::size);
	add(geometry.PrimitiveNormal, NormalCodec::size);
	add(geometry.BoneBindPose, RawCodec<Matrix4>::size);
	for (const UVSet &set : geometry.VertexUVSet)
		bytes += per_scope + uint64_t(set.count()) * RawCodec<Vector2>::size;
	return bytes;
}

} // namespace

void PackDirection(const Vector3 &direction, int8_t out[3]) { PackDirections(&direction.x, 1, out); }

Vector3 UnpackDirection(const int8_t bytes[3]) {
	Vector3 direction;
	UnpackDirections(bytes, 1, &direction.x);
	return direction;
}

bool GeometryTypeSerializer::Serialize(IDocumentWriter &writer, const void *object, const Type *type,
                                       SerializationContext *context, const char *) {
	const Geometry &geometry = *static_cast<const Geometry *>(object);
	DocumentScopeGuard guard(writer);
	if (!guard.EnterScope("Geometry"))
		return true;
	const bool binary = writer.HasBinarySupport();
	if (auto *nbin = dynamic_cast<BinaryDocumentWriter *>(&writer))
		nbin->Reserve(BinaryBodyEstimate(geometry));
	WritePolygons(writer, geometry, binary);
	if (binary) {
		WriteBinaryArray<RawCodec<Vector3>>(writer, "Vertex", geometry.Vertex);
		WriteBinaryArray<RawCodec<uint32_t>>(writer, "PrimitiveBinding", geometry.PrimitiveBinding);
		WriteBinaryArray<RawCodec<Color>>(writer, "VertexColor", geometry.VertexColor);
		WriteBinaryArray<RawCodec<GeometrySkin>>(writer, "VertexSkin", geometry.VertexSkin);
		WriteBinaryArray<NormalCodec>(writer, "VertexNormal", geometry.VertexNormal);
		WriteBinaryArray<TangentFrameCodec>(writer, "VertexTangentFrame", geometry.VertexTangentFrame);
		WriteBinaryArray<NormalCodec>(writer, "PrimitiveNormal", geometry.PrimitiveNormal);
		WriteUVSets(writer, geometry, true, nullptr, context);
		WriteBinaryArray<RawCodec<Matrix4>>(writer, "BoneBindPose", geometry.BoneBindPose);
	} else {
		auto write = [&](const char *scope, const char *element, const auto &values, const char *element_type) {
			WriteTextArray(writer, scope, element, values, RegisteredType(type, element_type), context);
		};
		write("Vertex", "Vector", geometry.Vertex, "vx::Vector3");
		write("PrimitiveBinding", "Index", geometry.PrimitiveBinding, "unsigned int");
		write("VertexColor", "Color", geometry.VertexColor, "vx::Color");
		write("VertexSkin", "Skin", geometry.VertexSkin, "vx::core::GeometrySkin");
		write("VertexNormal", "Vector", geometry.VertexNormal, "vx::Vector3");
		write("VertexTangentFrame", "Frame", geometry.VertexTangentFrame, "vx::core::TangentFrame");
		write("PrimitiveNormal", "Vector", geometry.PrimitiveNormal, "vx::Vector3");
		WriteUVSets(writer, geometry, false, RegisteredType(type, "vx::Vector2"), context);
		write("BoneBindPose", "Matrix", geometry.BoneBindPose, "vx::Matrix4");
	}
	WriteBones(writer, geometry);
	WriteValues(writer, geometry);
	WriteMaterials(writer, geometry);
	return true;
}

bool GeometryTypeSerializer::Deserialize(IDocumentReader &reader, void *object, const Type *type,
                                         DeserializationContext *context, const char *) {
	Geometry &geometry = *static_cast<Geometry *>(object);
	if (!reader.EnterScope("Geometry"))
		return false;
	ReadValues(reader, geometry);
	if (!reader.EnterFirstChild() || !ReadChildren(reader, geometry, type, context)) {
		reader.ExitScope();
		return false;
	}
	if (!geometry.Primitive.empty())
		geometry.UpdatePolygonBindings();
	return reader.ExitScope();
}

bool SaveCoreGeometry(const char *path, Geometry *geometry, DocumentFormat format) {
	return SaveCoreGeometry(path, geometry, format, nullptr);
}

bool SaveCoreGeometry(const char *path, Geometry *geometry, DocumentFormat format, SerializationContext *context) {
	return SaveTypedDocument(path, geometry, GetTypeRegistry().GetType(TypeNameOf<Geometry>()), format, context);
}

Geometry *LoadCoreGeometry(const char *path) {
	return LoadNamedDocument<Geometry>(path, GetTypeRegistry().GetType(TypeNameOf<Geometry>()));
}

} // namespace vx::core
