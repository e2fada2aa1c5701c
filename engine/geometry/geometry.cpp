/*
 * Holds a mesh as flat arrays: each polygon carries a corner count, and the corners lie end to end
 * in one index binding, in the colors and in every UV channel. The order of calls matters:
 * allocate the polygons, set their sizes, then call AllocatePolygonBinding, which sums the sizes
 * and gives each polygon its offset. GetPolygonBinding checks that offset against the binding
 * before it returns a pointer, and the color and UV writers reuse it, summing the sizes themselves
 * when a polygon has no run.
 */
#include "engine/geometry/geometry.h"

#include "engine/foundation/format.h"
#include "engine/foundation/log.h"
#include "engine/geometry/points_min_max.h"

namespace vx::core {

Geometry::Geometry() { VertexUVSet.reserve(4); }

Geometry::~Geometry() = default;

bool Geometry::SetName(const char *text) {
	name = text;
	return true;
}

bool Geometry::AllocatePolygon(uint32_t n) {
	// The binding goes first and stays gone even if the allocation below fails, so
	// AllocatePolygonBinding has to run again before indices can be set.
	PrimitiveBinding = array<uint32_t>();
	if (!Primitive.allocate(n))
		return false;
	// Kept polygons (a small shrink) still carry their old runs; the binding they referred to is
	// gone, and a run is only ever followed once it lies inside the binding again.
	return true;
}

bool Geometry::AllocateMaterialTable(uint32_t n) { return materials.allocate(n); }

bool Geometry::AllocateUVChannels(uint32_t channels, uint32_t count) {
	// The old channels are dropped before any check, so each failure leaves the geometry with no
	// UV channels rather than a partial set.
	VertexUVSet.clear(true);
	if (channels > MaxUVChannels) {
		error(format("Cannot allocate %1 UV channels (at most %2)").arg(channels).arg(MaxUVChannels).c_str());
		return false;
	}
	for (uint32_t c = 0; c < channels; ++c) {
		UVSet *channel = VertexUVSet.push_back(UVSet());
		if (!channel->allocate(count)) {
			VertexUVSet.clear(true);
			return false;
		}
		for (Vector2 &uv : *channel)
			uv = Vector2(0, 0);
	}
	return true;
}

namespace {
// The sum is 64 bits wide because the corner total of many polygons can pass 32 bits; the callers
// decide what to do then.
uint64_t SumOfSizes(const array<Polygon> &polygons) {
	uint64_t sum = 0;
	for (const Polygon &polygon : polygons)
		sum += polygon.Size;
	return sum;
}
} // namespace

uint32_t Geometry::ComputePolygonBindingCount() const {
	uint64_t sum = SumOfSizes(Primitive);
	return sum > UINT32_MAX ? UINT32_MAX : uint32_t(sum);
}

bool Geometry::AllocatePolygonBinding() {
	uint64_t n = SumOfSizes(Primitive);
	if (n == 0) {
		error(format("Geometry polygons appear to not have been initialized (%1 polygon referencing 0 vertices)")
		          .arg(Primitive.count())
		          .c_str());
		return false;
	}
	// UINT32_MAX itself is refused as well, since ComputePolygonBindingCount returns that value
	// for totals that do not fit.
	if (n >= UINT32_MAX) {
		error(format("Geometry '%1': %2 polygons have more corners than a binding can hold")
		          .arg(name)
		          .arg(Primitive.count())
		          .c_str());
		return false;
	}
	if (!PrimitiveBinding.allocate(uint32_t(n)))
		return false;
	// Until SetPolygonBinding fills a run, its corners all refer to vertex 0.
	for (uint32_t &index : PrimitiveBinding)
		index = 0;
	UpdatePolygonBindings();
	return true;
}

// Each offset is the sum of the sizes before it: sizes 3, 4, 3 give offsets 0, 3, 7. Run it again
// after changing a size, because the size setters leave the offsets alone.
void Geometry::UpdatePolygonBindings() {
	uint64_t sum = 0;
	for (Polygon &polygon : Primitive) {
		// A run that starts past what 32 bits can name cannot lie in any binding.
		if (sum < UINT32_MAX)
			polygon.SetBindingOffset(uint32_t(sum));
		else
			polygon.ClearBinding();
		sum += polygon.Size;
	}
}

const uint32_t *Geometry::GetPolygonBinding(uint32_t polygon) const {
	if (polygon >= Primitive.count() || !Primitive[polygon].HasBinding())
		return nullptr;
	// The 64-bit offset keeps the addition from wrapping. With 10 slots, offset 7 and size 3 end
	// at 10 and pass, while size 4 would end at 11 and yields null.
	uint64_t offset = Primitive[polygon].GetBindingOffset();
	if (offset + Primitive[polygon].Size > PrimitiveBinding.count() || PrimitiveBinding.empty())
		return nullptr;
	return PrimitiveBinding.data() + offset;
}

bool Geometry::SetVertex(uint32_t i, const Vector3 &position) {
	if (i >= Vertex.count())
		return false;
	Vertex[i] = position;
	return true;
}

bool Geometry::SetVertexNormal(uint32_t i, const Vector3 &normal) {
	if (i >= VertexNormal.count())
		return false;
	VertexNormal[i] = normal;
	return true;
}

uint32_t Geometry::FirstCornerSlot(uint32_t polygon, uint32_t limit) const {
	// The run AllocatePolygonBinding gave the polygon is offset(p) already; summing on every call
	// would make filling a mesh polygon by polygon quadratic.
	if (GetPolygonBinding(polygon))
		return Primitive[polygon].GetBindingOffset();
	uint32_t sum = 0;
	// Summing can stop at the limit, the slot count of the target array: WriteSlots refuses to
	// write even one value from there on.
	for (uint32_t p = 0; p < polygon && sum < limit; ++p)
		sum += Primitive[p].Size;
	return sum;
}

namespace {
// Copies count values to slots first.. of the destination, or nothing when they do not fit.
template <class T> bool WriteSlots(T *destination, uint32_t size, uint32_t first, uint32_t count, const T *values) {
	// Testing first > size beforehand keeps size - first from wrapping. With size 10 and first 8,
	// two values fit and a count of 3 is refused before anything is written.
	if (size == 0 || first > size || count > size - first || (count && !values))
		return false;
	for (uint32_t i = 0; i < count; ++i)
		destination[first + i] = values[i];
	return true;
}
} // namespace

bool Geometry::SetRgb(uint32_t polygon, uint32_t count, const Color *colors) {
	if (polygon >= Primitive.count())
		return false;
	uint32_t first = FirstCornerSlot(polygon, VertexColor.count());
	return WriteSlots(VertexColor.data(), VertexColor.count(), first, count, colors);
}

bool Geometry::SetUV(uint32_t channel, uint32_t polygon, uint32_t count, const Vector2 *uvs) {
	if (channel >= VertexUVSet.size() || polygon >= Primitive.count())
		return false;
	UVSet &set = VertexUVSet[channel];
	uint32_t first = FirstCornerSlot(polygon, set.count());
	return WriteSlots(set.data(), set.count(), first, count, uvs);
}

Vector2 Geometry::GetUV(uint32_t channel, uint32_t i) const {
	if (channel >= VertexUVSet.size() || i >= VertexUVSet[channel].count())
		return Vector2(0, 0);
	return VertexUVSet[channel][i];
}

bool Geometry::SetPolygon(uint32_t i, int size, int material) {
	if (i >= Primitive.count())
		return false;
	// Both values are cut to 8 bits, so callers must stay within 0 to 255.
	Primitive[i].Size = uint8_t(size);
	Primitive[i].Material = uint8_t(material);
	return true;
}

bool Geometry::SetPolygonVertexCount(uint32_t i, int size) {
	if (i >= Primitive.count())
		return false;
	Primitive[i].Size = uint8_t(size);
	return true;
}

bool Geometry::SetPolygonMaterialIndex(uint32_t i, int material) {
	if (i >= Primitive.count())
		return false;
	Primitive[i].Material = uint8_t(material);
	return true;
}

namespace {
template <class Index>
bool CopyPolygonBinding(Geometry &geometry, uint32_t polygon, uint32_t count, const Index *indices) {
	// No indices at all count as none passed.
	if (!indices)
		count = 0;
	if (polygon >= geometry.GetPolygonCount()) {
		error(format("Invalid SetPolygonBinding call to polygon %1 (%2 declared)")
		          .arg(polygon)
		          .arg(geometry.GetPolygonCount())
		          .c_str());
		return false;
	}
	uint8_t size = geometry.Primitive[polygon].Size;
	// The count must match exactly, so a run is never partly filled; null indices pass only for a
	// polygon of size 0.
	if (count != size) {
		error(format("Invalid SetPolygonBinding call to polygon %1 (%2 indices passed for a polygon with %3 vertices)")
		          .arg(polygon)
		          .arg(count)
		          .arg(size)
		          .c_str());
		return false;
	}
	const uint32_t *run = geometry.GetPolygonBinding(polygon);
	if (!run) {
		error(format("Invalid SetPolygonBinding call to polygon %1 (no vertex binding memory, AllocatePolygonBinding() "
		             "seems to have failed)")
		          .arg(polygon)
		          .c_str());
		return false;
	}
	// GetPolygonBinding returns a const pointer, so its distance from the start of the array is
	// applied to the writable data to reach the same run.
	uint32_t *out = geometry.PrimitiveBinding.data() + (run - geometry.PrimitiveBinding.data());
	for (uint32_t c = 0; c < count; ++c)
		out[c] = uint32_t(indices[c]);
	return true;
}
} // namespace

bool Geometry::SetPolygonBinding(uint32_t polygon, uint32_t count, const int *indices) {
	return CopyPolygonBinding(*this, polygon, count, indices);
}

bool Geometry::SetPolygonBinding(uint32_t polygon, uint32_t count, const uint32_t *indices) {
	return CopyPolygonBinding(*this, polygon, count, indices);
}

bool Geometry::SetMaterial(int i, const char *path, bool) {
	if (i < 0 || uint32_t(i) >= materials.count())
		return false;
	materials[uint32_t(i)] = path;
	return true;
}

const char *Geometry::GetMaterial(int i) const {
	if (i < 0 || uint32_t(i) >= materials.count())
		return nullptr;
	return materials[uint32_t(i)].text();
}

MinMax Geometry::ComputeMinMax() const {
	MinMax box;
	ComputePointsMinMax(Vertex.count(), Vertex.data(), &box, nullptr);
	return box;
}

bool Geometry::HasMatchingBinding() const {
	// Only the totals are compared: sizes 3 and 4 match any binding of 7 slots, whatever offsets
	// the polygons hold.
	return !PrimitiveBinding.empty() && SumOfSizes(Primitive) == PrimitiveBinding.count();
}

} // namespace vx::core
