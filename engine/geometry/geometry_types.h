#pragma once

#include "engine/foundation/array.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"

#include <cstdint>

namespace vx::core {

// One polygon of a core geometry. Its corners' vertex indices are a run of the geometry's
// binding array; the run is kept as an offset into that array, never as a pointer, so a copied
// polygon array cannot reach into the geometry it was copied from. A polygon made fresh (all
// sixteen bytes zero) has no binding.
struct Polygon {
	uint8_t Size = 0;     // corner count
	uint8_t Material = 0; // index into the material table
	uint16_t reserved0 = 0;
	// The run's first binding index plus one; 0 when the polygon has no binding.
	uint32_t binding = 0;
	uint64_t reserved1 = 0;

	bool HasBinding() const { return binding != 0; }
	uint32_t GetBindingOffset() const { return binding - 1; }
	void SetBindingOffset(uint32_t offset) { binding = offset + 1; }
	void ClearBinding() { binding = 0; }
};
static_assert(sizeof(Polygon) == 16, "documents and reflection rely on 16-byte polygons");

// Up to four (bone, weight) influences on one vertex; a weight of 0 means no influence.
struct GeometrySkin {
	uint8_t w0 = 0, w1 = 0, w2 = 0, w3 = 0;
	uint16_t bone0 = 0, bone1 = 0, bone2 = 0, bone3 = 0;

	uint8_t GetWeight(int i) const { return i == 0 ? w0 : i == 1 ? w1 : i == 2 ? w2 : w3; }
	uint16_t GetBone(int i) const { return i == 0 ? bone0 : i == 1 ? bone1 : i == 2 ? bone2 : bone3; }
};

// Tangent and bitangent of one corner or polygon.
struct TangentFrame {
	Vector3 T, B;
};

// One UV channel: a UV per polygon corner.
class UVSet : public array<Vector2> {};

// The polygons that use one vertex, once per corner that uses it.
struct VertexPolygonList {
	uint16_t count = 0;
	uint32_t capacity = 0;
	array<uint32_t> polygons; // capacity entries, the first count of them filled
};

} // namespace vx::core
