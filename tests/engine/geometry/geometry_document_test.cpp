/*
 * Checks that a Geometry survives being written to a document and read back, in the text forms and
 * in the binary one. Some tests write a geometry and inspect the result, others build a document
 * by hand and see what the reader makes of it. Write and Read go through the type registry, so the
 * fixture registers the types before the first test. Text holds one scope per element, whereas
 * binary holds a Count with a Data blob. A polygon list with fewer entries than its Count fails
 * the read; the other arrays tested end up short, zeroed or empty.
 */
#include "engine/document/binary_document_reader.h"
#include "engine/document/binary_document_writer.h"
#include "engine/document/json_document_reader.h"
#include "engine/document/xml_document_reader.h"
#include "engine/foundation/binary_blob.h"
#include "engine/geometry/geometry_document.h"
#include "engine/reflection/serialization.h"

#include "tests/engine/document/memory_document.h"
#include "tests/engine/foundation/recorded_log.h"
#include "tests/engine/geometry/geometry_document_support.h"
#include "tests/engine/io/memory_files.h"
#include "tests/engine/reflection/document_forms.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <limits>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using vx::BinaryBlob;
using vx::Color;
using vx::Vector2;
using vx::Vector3;
using vx::core::Geometry;
using vx::test::DocumentForm;
using vx::test::MemoryScope;
using vx::test::Text;

// GoogleTest makes a new fixture object for each test, so every test starts with its own log,
// while the type registration is shared by the suite.
class GeometryDocument : public ::testing::Test {
protected:
	static void SetUpTestSuite() { vx::test::RegisterCoreDocumentTypesOnce(); }

	// Found by name, so it depends on the registration done in SetUpTestSuite.
	static const vx::Type *GeometryType() { return vx::GetTypeRegistry().GetType("vx::core::Geometry"); }

	static bool Write(vx::IDocumentWriter &writer, const Geometry &g) {
		vx::SerializationContext context;
		return vx::Serialize(writer, &g, GeometryType(), &context, nullptr);
	}
	static bool Read(vx::IDocumentReader &reader, Geometry &g) {
		vx::DeserializationContext context;
		return vx::Deserialize(reader, &g, GeometryType(), &context, nullptr);
	}

	// The child scope names of a memory scope, in order.
	static std::vector<std::string> ChildNames(const MemoryScope &scope) {
		std::vector<std::string> names;
		for (const auto &child : scope.children)
			names.push_back(child->name);
		return names;
	}
	static std::vector<std::string> ValueNames(const MemoryScope &scope) {
		std::vector<std::string> names;
		for (const auto &[name, value] : scope.values)
			names.push_back(name);
		return names;
	}

	// An NBIN reader over a document that the function builds.
	template <class Build> static std::unique_ptr<vx::BinaryDocumentReader> BinaryDocument(Build build) {
		vx::BinaryDocumentWriter writer;
		build(writer);
		BinaryBlob image;
		auto reader = std::make_unique<vx::BinaryDocumentReader>();
		// The document goes through its saved image, so the reader works from bytes alone. These
		// checks use EXPECT because the ASSERT macros need a function that returns void; the
		// reader is handed back even when one fails.
		EXPECT_TRUE(writer.Save(image));
		EXPECT_TRUE(reader->Load(image));
		return reader;
	}
	static BinaryBlob Bytes(const std::vector<uint8_t> &bytes) {
		BinaryBlob blob;
		blob.Write(bytes.data(), bytes.size());
		return blob;
	}

	vx::test::RecordedLog log;
};

TEST_F(GeometryDocument, AnEmptyGeometryWritesThreeScopesAndNoValues) {
	Geometry empty;
	vx::test::MemoryDocumentWriter writer;
	EXPECT_TRUE(Write(writer, empty));
	ASSERT_EQ(ChildNames(writer.root), std::vector<std::string>{"Geometry"});
	const MemoryScope &scope = *writer.root.children[0];
	// Polygon, UV and Materials are written even when there is nothing in them, while the other
	// arrays get no scope.
	EXPECT_EQ(ChildNames(scope), (std::vector<std::string>{"Polygon", "UV", "Materials"}));
	EXPECT_TRUE(scope.values.empty());
	EXPECT_EQ(std::get<unsigned int>(*scope.children[0]->Find("Count")), 0u);
	EXPECT_EQ(std::get<unsigned int>(*scope.children[1]->Find("Count")), 0u);
	EXPECT_TRUE(scope.children[2]->children.empty());

	Geometry read;
	// Both start away from their defaults, so the test shows that reading a document without these
	// values puts 100 and 0 back and does not leave what was there.
	read.LodDistance = 7;
	read.flags = 6;
	vx::test::MemoryDocumentReader reader(writer.root);
	ASSERT_TRUE(Read(reader, read));
	EXPECT_EQ(read.LodDistance, 100.f);
	EXPECT_EQ(read.flags, 0u);
	EXPECT_EQ(read.GetVertexCount() + read.GetPolygonCount() + read.GetUVCount() + read.GetMaterialCount(), 0u);
	EXPECT_TRUE(reader.Path().empty());
}

TEST_F(GeometryDocument, ValuesAreWrittenOnlyWhenTheyDifferFromTheirDefaults) {
	struct Case {
		const char *lod_proxy;
		float lod_distance;
		uint32_t flags;
		const char *shadow_proxy;
		std::vector<std::string> written;
	};
	// The flag bits map to separate values: 2 gives LodNull, 4 gives ShadowLodNull and 6 gives
	// both. A distance of 0 is written because the default is 100, so leaving it out would read
	// back as 100.
	const Case cases[] = {
	    {"", 100, 0, "", {}},
	    {"", 50, 0, "", {"LodDistance"}},
	    {"far.geo", 100, 2, "", {"LodProxy", "LodNull"}},
	    {"", 100, 4, "near.geo", {"ShadowProxy", "ShadowLodNull"}},
	    {"a", 0, 6, "b", {"LodProxy", "LodDistance", "LodNull", "ShadowProxy", "ShadowLodNull"}},
	};
	for (const Case &c : cases) {
		Geometry g;
		g.LodProxy = vx::string(c.lod_proxy);
		g.LodDistance = c.lod_distance;
		g.flags = c.flags;
		g.ShadowProxy = vx::string(c.shadow_proxy);
		vx::test::MemoryDocumentWriter writer;
		ASSERT_TRUE(Write(writer, g));
		EXPECT_EQ(ValueNames(*writer.root.children[0]), c.written) << c.lod_distance;

		Geometry read;
		vx::test::MemoryDocumentReader reader(writer.root);
		ASSERT_TRUE(Read(reader, read));
		EXPECT_EQ(Text(read.LodProxy), c.lod_proxy);
		EXPECT_EQ(read.LodDistance, c.lod_distance);
		EXPECT_EQ(read.flags, c.flags);
		EXPECT_EQ(Text(read.ShadowProxy), c.shadow_proxy);
	}
}

TEST_F(GeometryDocument, TextFormWritesOneScopePerElement) {
	Geometry g;
	vx::test::BuildFullGeometry(g);
	vx::test::MemoryDocumentWriter writer;
	ASSERT_TRUE(Write(writer, g));
	const MemoryScope &scope = *writer.root.children[0];
	EXPECT_EQ(
	    ChildNames(scope),
	    (std::vector<std::string>{"Polygon", "Vertex", "PrimitiveBinding", "VertexColor", "VertexSkin", "VertexNormal",
	                              "VertexTangentFrame", "PrimitiveNormal", "UV", "BoneBindPose", "Bone", "Materials"}));
	const MemoryScope &polygons = *scope.children[0];
	EXPECT_EQ(ChildNames(polygons), (std::vector<std::string>{"Shape", "Shape", "Shape"}));
	// Material 0 is left out.
	EXPECT_EQ(ValueNames(*polygons.children[0]), std::vector<std::string>{"Size"});
	EXPECT_EQ(ValueNames(*polygons.children[1]), (std::vector<std::string>{"Size", "Material"}));
	EXPECT_EQ(std::get<unsigned int>(*polygons.children[2]->Find("Size")), 4u);
	EXPECT_EQ(ValueNames(*scope.children[1]->children[3]), (std::vector<std::string>{"x", "y", "z"}));
	EXPECT_EQ(std::get<unsigned int>(*scope.children[2]->children[9]->Find("value")), 4u);
	EXPECT_EQ(ChildNames(*scope.children[6]->children[0]), (std::vector<std::string>{"T", "B"}));
	const MemoryScope &uv = *scope.children[8];
	// Count still says 2 although one Set scope follows, so a reader that relied on it would
	// expect a channel that is not there.
	EXPECT_EQ(std::get<unsigned int>(*uv.Find("Count")), 2u);
	ASSERT_EQ(ChildNames(uv), std::vector<std::string>{"Set"}); // the empty channel is left out
	EXPECT_EQ(uv.children[0]->children.size(), 10u);
	EXPECT_EQ(uv.children[0]->children[0]->name, "UV");
	const MemoryScope &bones = *scope.children[10];
	EXPECT_EQ(ChildNames(bones), (std::vector<std::string>{"Name", "Name"}));
	EXPECT_EQ(std::get<std::string>(*bones.children[1]->Find("value")), "knee");
	const MemoryScope &materials = *scope.children[11];
	EXPECT_EQ(ChildNames(materials), (std::vector<std::string>{"Material", "Material"}));
	EXPECT_EQ(std::get<std::string>(*materials.children[1]->Find("Name")), "rock.mat");
}

// Every form gives back what was written; the binary form packs normals and tangent frames.
TEST_F(GeometryDocument, EveryFormReadsBackWhatWasWritten) {
	Geometry g;
	vx::test::BuildFullGeometry(g);
	for (DocumentForm form : vx::test::kAllForms) {
		SCOPED_TRACE(vx::test::FormName(form));
		vx::test::DocumentRoundTrip trip(form);
		ASSERT_TRUE(Write(trip.Writer(), g));
		vx::IDocumentReader *reader = trip.Reload();
		ASSERT_NE(reader, nullptr);
		Geometry read;
		ASSERT_TRUE(Read(*reader, read));
		EXPECT_EQ(Text(reader->GetScopeName()), "root");

		ASSERT_EQ(read.GetVertexCount(), 5u);
		// Positions must match exactly in every form, including -1e-7 and 3e9, so writing them as
		// text may not round them.
		for (uint32_t i = 0; i < 5; ++i)
			EXPECT_EQ(read.Vertex[i], g.Vertex[i]) << i;
		ASSERT_EQ(read.GetPolygonCount(), 3u);
		for (uint32_t i = 0; i < 3; ++i) {
			EXPECT_EQ(read.Primitive[i].Size, g.Primitive[i].Size);
			EXPECT_EQ(read.Primitive[i].Material, g.Primitive[i].Material);
		}
		// Runs come from the sizes.
		EXPECT_EQ(read.Primitive[0].GetBindingOffset(), 0u);
		EXPECT_EQ(read.Primitive[1].GetBindingOffset(), 3u);
		EXPECT_EQ(read.Primitive[2].GetBindingOffset(), 6u);
		ASSERT_EQ(read.PrimitiveBinding.count(), 10u);
		EXPECT_EQ(0, std::memcmp(read.PrimitiveBinding.data(), g.PrimitiveBinding.data(), 40));
		ASSERT_EQ(read.GetRgbCount(), 10u);
		for (uint32_t i = 0; i < 10; ++i)
			EXPECT_EQ(read.VertexColor[i], g.VertexColor[i]) << i;
		// The empty first channel is not stored, so what was channel 1 comes back as channel 0 and
		// the channel numbers shift.
		ASSERT_EQ(read.GetUVCount(), 1u);
		ASSERT_EQ(read.VertexUVSet[0].count(), 10u);
		for (uint32_t i = 0; i < 10; ++i)
			EXPECT_EQ(read.VertexUVSet[0][i], g.VertexUVSet[1][i]) << i;
		ASSERT_EQ(read.VertexSkin.count(), 5u);
		EXPECT_EQ(0, std::memcmp(read.VertexSkin.data(), g.VertexSkin.data(), 5 * sizeof(vx::core::GeometrySkin)));
		ASSERT_EQ(read.GetVertexNormalCount(), 10u);
		for (uint32_t i = 0; i < 10; ++i) {
			// One step of a signed byte is 1/127. For example 0.6 * 127 = 76.2 is stored as 76 and
			// 0.8 * 127 = 101.6 as 101; scaled back to unit length they read as about 0.601 and
			// 0.799.
			EXPECT_NEAR(read.VertexNormal[i].x, g.VertexNormal[i].x, 1.f / 127);
			EXPECT_NEAR(read.VertexNormal[i].y, g.VertexNormal[i].y, 1.f / 127);
			EXPECT_NEAR(read.VertexNormal[i].z, g.VertexNormal[i].z, 1.f / 127);
		}
		ASSERT_EQ(read.VertexTangentFrame.count(), 10u);
		EXPECT_EQ(read.VertexTangentFrame[9].T, Vector3(1, 0, 0));
		EXPECT_EQ(read.VertexTangentFrame[9].B, Vector3(0, 0, -1));
		ASSERT_EQ(read.PrimitiveNormal.count(), 3u);
		EXPECT_EQ(read.PrimitiveNormal[2], Vector3(0, 0, 1));
		ASSERT_EQ(read.BoneName.count(), 2u);
		EXPECT_EQ(Text(read.BoneName[0]), "hip");
		EXPECT_EQ(Text(read.BoneName[1]), "knee");
		ASSERT_EQ(read.BoneBindPose.count(), 2u);
		EXPECT_EQ(0, std::memcmp(read.BoneBindPose.data(), g.BoneBindPose.data(), 2 * sizeof(vx::Matrix4)));
		ASSERT_EQ(read.GetMaterialCount(), 2u);
		EXPECT_STREQ(read.GetMaterial(0), "@core/materials/default.mat");
		EXPECT_STREQ(read.GetMaterial(1), "rock.mat");
		EXPECT_EQ(Text(read.LodProxy), "far.geo");
		EXPECT_EQ(read.LodDistance, 50.f);
		EXPECT_EQ(Text(read.ShadowProxy), "shadow.geo");
		EXPECT_EQ(read.flags, uint32_t(Geometry::ShadowProxyNull));
		EXPECT_TRUE(read.Validate());
	}
	EXPECT_TRUE(log.Take().empty());
}

TEST_F(GeometryDocument, DirectionsPackIntoThreeSignedBytes) {
	struct Case {
		Vector3 direction;
		int8_t bytes[3];
		Vector3 read;
	};
	const float nan = std::nanf("");
	// Each component is multiplied by 127, cut toward zero and held within -128 to 127, with NaN
	// stored as 0: 0.5 gives 63, 0.004 gives 0 and -5 gives -128. Reading scales the three bytes
	// to unit length, so (63, 0, 0) returns as (1, 0, 0), while the zero vector stays zero. The
	// last case has a length of about 180.3, giving roughly 0.704 and -0.710.
	const Case cases[] = {
	    {{1, 0, 0}, {127, 0, 0}, {1, 0, 0}},
	    {{1.5f, 0, 0}, {127, 0, 0}, {1, 0, 0}},
	    {{0, -1, 0}, {0, -127, 0}, {0, -1, 0}},
	    {{0, 0, -5}, {0, 0, -128}, {0, 0, -1}},
	    {{0.5f, 0.004f, -0.004f}, {63, 0, 0}, {1, 0, 0}},
	    {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
	    {{nan, 1e30f, -1e30f},
	     {0, 127, -128},
	     {0, 127.f / std::sqrt(127.f * 127 + 128 * 128), -128.f / std::sqrt(127.f * 127 + 128 * 128)}},
	};
	for (const Case &c : cases) {
		int8_t packed[3];
		vx::core::PackDirection(c.direction, packed);
		EXPECT_EQ(packed[0], c.bytes[0]);
		EXPECT_EQ(packed[1], c.bytes[1]);
		EXPECT_EQ(packed[2], c.bytes[2]);
		const Vector3 read = vx::core::UnpackDirection(packed);
		EXPECT_NEAR(read.x, c.read.x, 1e-6f);
		EXPECT_NEAR(read.y, c.read.y, 1e-6f);
		EXPECT_NEAR(read.z, c.read.z, 1e-6f);
	}
}

// Whole arrays are packed and unpacked several at a time: every normal must get the bytes and the
// values of the one-direction rule, whatever its value and wherever it sits in the array.
TEST_F(GeometryDocument, ArraysOfNormalsPackAndUnpackLikeOneDirection) {
	const float nan = std::nanf(""), inf = std::numeric_limits<float>::infinity();
	const float specials[] = {0, -0.f, 1, -1, 1.5f, -5, 0.004f, -0.004f, nan, inf, -inf, 1e30f, -1e-30f, 127.f / 128};
	// The counts end a batch at different points: taken by four, for instance, 5, 6 and 4099 leave
	// 1, 2 and 3 over, and 1 and 3 never fill a batch.
	for (uint32_t count : {1u, 3u, 4u, 5u, 6u, 17u, 4099u}) {
		Geometry g;
		g.AllocateVertexNormal(count);
		uint32_t seed = 12345;
		// The fixed seed gives the same values on each run. Its top 24 bits, shifted to lie around
		// zero and divided by 2^23, fall between -1 and 1, and the factor 1.2 pushes some past the
		// range that packing can hold.
		auto next = [&seed] {
			seed = seed * 1664525u + 1013904223u;
			return float(int32_t(seed >> 8) - (1 << 23)) / float(1 << 23) * 1.2f;
		};
		// A component takes a special value when i + k is a multiple of 5, which moves the
		// specials through x, y and z. Normal 0 has one in x (0), normal 3 in z (1e30) and normal
		// 4 in y (127/128); the other components come from the generator.
		for (uint32_t i = 0; i < count; ++i) {
			float *v = &g.VertexNormal[i].x;
			for (int k = 0; k < 3; ++k)
				v[k] = (i + k) % 5 == 0 ? specials[(i * 3 + k) % std::size(specials)] : next();
		}
		auto reader = BinaryDocument([&](vx::BinaryDocumentWriter &writer) { Write(writer, g); });
		ASSERT_TRUE(reader->EnterScopeMultiple("Geometry/VertexNormal"));
		BinaryBlob data;
		ASSERT_TRUE(reader->ReadBinaryBlob("Data", data));
		ASSERT_EQ(data.GetDataSize(), 3 * size_t(count));
		// The first reader now stands inside Geometry/VertexNormal, so the full read needs a new
		// one at the root.
		reader = BinaryDocument([&](vx::BinaryDocumentWriter &writer) { Write(writer, g); });
		Geometry read;
		ASSERT_TRUE(Read(*reader, read));
		ASSERT_EQ(read.VertexNormal.count(), count);
		for (uint32_t i = 0; i < count; ++i) {
			int8_t one[3];
			vx::core::PackDirection(g.VertexNormal[i], one);
			ASSERT_EQ(0, std::memcmp(data.GetData() + 3 * size_t(i), one, 3)) << count << " normals, at " << i;
			const Vector3 expected = vx::core::UnpackDirection(one);
			// Comparing bytes is stricter than comparing floats: 0 and -0 would count as
			// different.
			ASSERT_EQ(0, std::memcmp(&read.VertexNormal[i], &expected, sizeof(Vector3)))
			    << count << " normals, at " << i;
		}
	}
}

TEST_F(GeometryDocument, ABinaryNormalIsWrittenAsPackedBytes) {
	Geometry g;
	g.AllocateVertexNormal(2);
	g.VertexNormal[0] = Vector3(1, 0, 0);
	g.VertexNormal[1] = Vector3(0, 1.5f, -1);
	auto reader = BinaryDocument([&](vx::BinaryDocumentWriter &writer) { Write(writer, g); });
	ASSERT_TRUE(reader->EnterScopeMultiple("Geometry/VertexNormal"));
	BinaryBlob data;
	ASSERT_TRUE(reader->ReadBinaryBlob("Data", data));
	ASSERT_EQ(data.GetDataSize(), 6u);
	// 1.5 is held at 127, and -1 gives -127, not -128, so the scale is the same in both
	// directions.
	const int8_t expected[] = {127, 0, 0, 0, 127, -127};
	EXPECT_EQ(0, std::memcmp(data.GetData(), expected, 6));
}

// A blob shorter than its count fills what it holds; the rest are zero and the read succeeds.
TEST_F(GeometryDocument, AShortBinaryBlobFillsPartOfItsArray) {
	auto reader = BinaryDocument([&](vx::BinaryDocumentWriter &writer) {
		writer.EnterScope("Geometry");
		writer.EnterScope("Vertex");
		writer.WriteUnsignedInt("Count", 2);
		const float floats[] = {1, 2, 3, 4, 5};
		BinaryBlob blob;
		// Twenty bytes are five floats, while two vertices need six. The 4 and 5 are dropped with
		// the incomplete second vertex, which reads as zero and not as (4, 5, 0).
		blob.Write(floats, 20);
		writer.WriteBinaryBlob("Data", blob);
		writer.ExitScope();
		writer.EnterScope("PrimitiveBinding");
		writer.WriteUnsignedInt("Count", 3);
		writer.ExitScope();
		writer.ExitScope();
	});
	Geometry read;
	ASSERT_TRUE(Read(*reader, read));
	ASSERT_EQ(read.GetVertexCount(), 2u);
	EXPECT_EQ(read.Vertex[0], Vector3(1, 2, 3));
	EXPECT_EQ(read.Vertex[1], Vector3(0, 0, 0));
	// Without "Data" the array is still sized to its count.
	ASSERT_EQ(read.PrimitiveBinding.count(), 3u);
	EXPECT_EQ(read.PrimitiveBinding[2], 0u);
}

// A count far beyond what the blob holds is refused instead of allocating for it.
TEST_F(GeometryDocument, AHugeBinaryCountOverAFewBytesIsSkipped) {
	auto reader = BinaryDocument([&](vx::BinaryDocumentWriter &writer) {
		writer.EnterScope("Geometry");
		for (const char *scope : {"Vertex", "VertexColor", "BoneBindPose", "PrimitiveBinding"}) {
			writer.EnterScope(scope);
			// At most one element fits in the four bytes. The arrays stay empty instead of taking
			// the one that fits, and the read still succeeds.
			writer.WriteUnsignedInt("Count", 0xFFFFFFFFu);
			writer.WriteBinaryBlob("Data", Bytes({1, 2, 3, 4}));
			writer.ExitScope();
		}
		writer.EnterScope("UV");
		writer.EnterScope("Set");
		// No blob backs this count. At 8 bytes a UV the size would be 2^34, which wraps to 0 in 32
		// bits. The channel is still added, but with no UVs in it.
		writer.WriteUnsignedInt("Count", 0x80000000u);
		writer.ExitScope();
		writer.ExitScope();
		writer.ExitScope();
	});
	Geometry read;
	ASSERT_TRUE(Read(*reader, read));
	EXPECT_EQ(read.GetVertexCount() + read.GetRgbCount() + read.BoneBindPose.count() + read.PrimitiveBinding.count(),
	          0u);
	ASSERT_EQ(read.GetUVCount(), 1u);
	EXPECT_EQ(read.VertexUVSet[0].count(), 0u);
}

// Damage that fails the whole read, in both forms; the reader ends where it started.
TEST_F(GeometryDocument, DamagedDocumentsFail) {
	struct Case {
		const char *what;
		std::function<void(vx::IDocumentWriter &)> build;
		bool binary;
	};
	const Case cases[] = {
	    {"no Geometry scope", [](vx::IDocumentWriter &w) { w.EnterScope("Mesh"), w.EnterScope("Polygon"); }, false},
	    {"Geometry without children", [](vx::IDocumentWriter &w) { w.EnterScope("Geometry"); }, false},
	    {"Geometry without children, binary", [](vx::IDocumentWriter &w) { w.EnterScope("Geometry"); }, true},
	    {"three polygons, two shapes",
	     [](vx::IDocumentWriter &w) {
		     w.EnterScope("Geometry");
		     w.EnterScope("Polygon");
		     // Count promises three polygons and two Shape scopes follow; the missing one is not
		     // filled in with a default.
		     w.WriteUnsignedInt("Count", 3);
		     for (int i = 0; i < 2; ++i) {
			     w.EnterScope("Shape");
			     w.WriteUnsignedInt("Size", 3);
			     w.ExitScope();
		     }
	     },
	     false},
	    {"polygon blob short by a byte",
	     [](vx::IDocumentWriter &w) {
		     w.EnterScope("Geometry");
		     w.EnterScope("Polygon");
		     w.WriteUnsignedInt("Count", 2);
		     // Two polygons take four bytes and three are given. The vertex array accepts a short
		     // blob, but the polygon array does not.
		     w.WriteBinaryBlob("Data", Bytes({3, 0, 3}));
	     },
	     true},
	    {"huge polygon count",
	     [](vx::IDocumentWriter &w) {
		     w.EnterScope("Geometry");
		     w.EnterScope("Polygon");
		     // Other arrays skip such a count and stay empty; for polygons it fails the whole
		     // read.
		     w.WriteUnsignedInt("Count", 0xFFFFFFFFu);
		     w.WriteBinaryBlob("Data", Bytes({3, 0}));
	     },
	     true},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		Geometry read;
		if (c.binary) {
			auto reader = BinaryDocument([&](vx::BinaryDocumentWriter &writer) { c.build(writer); });
			EXPECT_FALSE(Read(*reader, read));
			EXPECT_EQ(Text(reader->GetScopeName()), "root");
		} else {
			vx::test::MemoryDocumentWriter writer;
			c.build(writer);
			vx::test::MemoryDocumentReader reader(writer.root);
			EXPECT_FALSE(Read(reader, read));
			EXPECT_TRUE(reader.Path().empty());
		}
	}
}

// Missing or unreadable parts leave arrays partly filled; the geometry still reads and Validate
// tells what is wrong.
TEST_F(GeometryDocument, PartlyReadableTextKeepsWhatItCould) {
	vx::test::MemoryDocumentWriter writer;
	MemoryScope &geometry = writer.root.AddChild("Geometry");
	MemoryScope &polygons = geometry.AddChild("Polygon").Set("Count", 2u);
	polygons.AddChild("Shape").Set("Size", 3u).Set("Material", 1u);
	// The name does not matter for polygons: this child counts as the second one, and without it
	// the read would fail as it does for three polygons with two shapes.
	polygons.AddChild("Whatever").Set("Size", 300u); // out of byte range: stays 0
	MemoryScope &vertices = geometry.AddChild("Vertex");
	vertices.AddChild("Vector").Set("x", 1.f).Set("y", 2.f).Set("z", 3.f);
	vertices.AddChild("Other");
	vertices.AddChild("Vector").Set("x", 4.f); // no y: this element and those after it are not read
	vertices.AddChild("Vector").Set("x", 7.f).Set("y", 8.f).Set("z", 9.f);
	geometry.AddChild("Unknown").Set("Count", 1u);
	MemoryScope &materials = geometry.AddChild("Materials");
	materials.AddChild("Material").Set("Name", std::string("a.mat"));
	materials.AddChild("Material");

	Geometry read;
	vx::test::MemoryDocumentReader reader(writer.root);
	ASSERT_TRUE(Read(reader, read));
	ASSERT_EQ(read.GetPolygonCount(), 2u);
	EXPECT_EQ(read.Primitive[0].Size, 3);
	EXPECT_EQ(read.Primitive[0].Material, 1);
	EXPECT_EQ(read.Primitive[1].Size, 0);
	// Sized by its three Vector scopes, with Other passed over; the elements that could not be
	// read still hold their places.
	ASSERT_EQ(read.GetVertexCount(), 3u);
	EXPECT_EQ(read.Vertex[0], Vector3(1, 2, 3));
	ASSERT_EQ(read.GetMaterialCount(), 2u);
	EXPECT_STREQ(read.GetMaterial(0), "a.mat");
	// A Material without a Name still takes its slot, which keeps the material indices of the
	// polygons in step.
	EXPECT_STREQ(read.GetMaterial(1), "");
	// Take empties the log, so the lines found afterwards come from Validate.
	log.Take();
	EXPECT_FALSE(read.Validate());
	EXPECT_FALSE(log.Take().empty());
}

// Each "Set" scope adds a channel, up to the channels a geometry can hold.
TEST_F(GeometryDocument, UVChannelsStopAtTheGeometryLimit) {
	vx::test::MemoryDocumentWriter writer;
	MemoryScope &uv = writer.root.AddChild("Geometry").AddChild("UV").Set("Count", 1u);
	// 299 of the 300 children are named Set; the one at i = 1 is passed over, so channel 1 holds x
	// = 2 and channel 254 holds x = 255. Sets past the limit are dropped without failing the read,
	// and the Count of 1 does not limit them.
	for (int i = 0; i < 300; ++i) {
		MemoryScope &set = uv.AddChild(i == 1 ? "Other" : "Set");
		set.AddChild("UV").Set("x", float(i)).Set("y", 1.f);
	}
	Geometry read;
	vx::test::MemoryDocumentReader reader(writer.root);
	ASSERT_TRUE(Read(reader, read));
	ASSERT_EQ(read.GetUVCount(), Geometry::MaxUVChannels);
	EXPECT_EQ(read.GetUV(0, 0), Vector2(0, 1));
	EXPECT_EQ(read.GetUV(1, 0), Vector2(2, 1));
	EXPECT_EQ(read.GetUV(254, 0), Vector2(255, 1));
}

TEST_F(GeometryDocument, SaveChoosesTheFormFromTheExtension) {
	// Saving and loading by path reach these in-memory files although the object is not passed to
	// them, so it has to outlive those calls.
	vx::test::MemoryFiles files;
	Geometry g;
	vx::test::BuildFullGeometry(g);
	struct Case {
		const char *path;
		vx::DocumentFormat format;
		const char *starts_with;
	};
	// With an unknown format the extension decides: .geo and .bin give binary, .xml gives XML, and
	// .json gives JSON, as does .msh. A given format wins over the extension, as mesh.txt shows.
	const Case cases[] = {
	    {"mesh.geo", vx::DocumentFormatUnknown, "NBIN"}, {"mesh.bin", vx::DocumentFormatUnknown, "NBIN"},
	    {"mesh.json", vx::DocumentFormatUnknown, "{"},   {"mesh.xml", vx::DocumentFormatUnknown, "<"},
	    {"mesh.msh", vx::DocumentFormatUnknown, "{"},    {"mesh.txt", vx::DocumentFormatBinary, "NBIN"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.path);
		ASSERT_TRUE(vx::core::SaveCoreGeometry(c.path, &g, c.format));
		const std::string bytes = Text(files.filesystem.FileToString(vx::string(c.path)));
		EXPECT_EQ(bytes.substr(0, std::strlen(c.starts_with)), c.starts_with);
		// The loader is given the path alone, so it has to read the binary content of mesh.txt
		// without help from the extension. The object comes back with a reference count of 0, and
		// the unique_ptr takes charge of deleting it.
		std::unique_ptr<Geometry> read(vx::core::LoadCoreGeometry(c.path));
		ASSERT_NE(read, nullptr);
		EXPECT_EQ(read->get_refcount(), 0);
		EXPECT_EQ(Text(read->GetName()), c.path);
		EXPECT_EQ(read->GetVertexCount(), 5u);
		EXPECT_EQ(read->Vertex[4], g.Vertex[4]);
		EXPECT_EQ(read->GetUVCount(), 1u);
	}
	EXPECT_TRUE(log.Take().empty());
}

TEST_F(GeometryDocument, LoadFailuresGiveNull) {
	vx::test::MemoryFiles files;
	EXPECT_EQ(vx::core::LoadCoreGeometry("missing.geo"), nullptr);
	// The document layer says why; the loader adds nothing of its own.
	const std::vector<std::string> lines = log.Take();
	ASSERT_FALSE(lines.empty());
	EXPECT_EQ(lines.back(), "error|DocumentReaderFromPath(missing.geo) failed to load document");
	const char material[] = "{\"Material\": {}}";
	ASSERT_TRUE(files.filesystem.FileSave(vx::string("material.json"), material, sizeof(material) - 1));
	// The JSON is well formed but has no Geometry scope, so the document loads and the geometry
	// does not.
	EXPECT_EQ(vx::core::LoadCoreGeometry("material.json"), nullptr);
	EXPECT_EQ(vx::core::LoadCoreGeometry(nullptr), nullptr);
	Geometry g;
	EXPECT_FALSE(vx::core::SaveCoreGeometry(nullptr, &g));
}

} // namespace
