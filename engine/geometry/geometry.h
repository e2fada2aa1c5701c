#pragma once

#include "engine/foundation/array.h"
#include "engine/foundation/array_list.h"
#include "engine/foundation/shared_object.h"
#include "engine/foundation/string.h"
#include "engine/geometry/geometry_types.h"
#include "engine/math/color.h"
#include "engine/math/matrix4.h"
#include "engine/math/min_max.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"

#include <cstdint>

namespace vx::core {

// The editable mesh every importer, generator and script builds before anything reaches the GPU.
// Build order: vertices and polygons, every polygon's corner count and material, the polygon
// binding, every polygon's vertex indices, then the per-corner attributes; last, Validate.
//
// Corner c of polygon p has the binding index offset(p) + c, offset(p) being the sum of the
// sizes of the polygons before it; every per-corner array is indexed by binding index.
//
// Every Allocate operation sizes its array by one rule: a shrink by at most 1023 elements leaves
// the array exactly as it is (count and contents), anything else gives exactly the requested
// count with unspecified contents.
class Geometry : public shared_object {
public:
	enum Flag : uint32_t {
		LodProxyNull = 2,    // nothing is drawn beyond LodDistance
		ShadowProxyNull = 4, // nothing is drawn in shadow passes
	};

	// The default crease angle of ComputeVertexNormal, in radians.
	static constexpr float DefaultCreaseAngle = 0.7f;

	Geometry();
	~Geometry() override;

	// Building and access.
	bool SetName(const char *text);
	const string &GetName() const { return name; }

	bool AllocateVertex(uint32_t n) { return Vertex.allocate(n); }
	bool AllocateVertexNormal(uint32_t n) { return VertexNormal.allocate(n); }
	bool AllocateVertexTangent(uint32_t n) { return VertexTangentFrame.allocate(n); }
	bool AllocateRgb(uint32_t n) { return VertexColor.allocate(n); }
	// Empties the binding first: every polygon needs AllocatePolygonBinding again.
	bool AllocatePolygon(uint32_t n);
	bool AllocateMaterialTable(uint32_t n);
	// Replaces every channel by channels fresh ones of count (0, 0) UVs each; false, with no
	// channel left, when the storage cannot be had or channels exceeds MaxUVChannels.
	bool AllocateUVChannels(uint32_t channels, uint32_t count);
	static constexpr uint32_t MaxUVChannels = 255;
	// Sizes the binding to the corner sum, zeroes it and gives every polygon its run.
	bool AllocatePolygonBinding();

	// Sum of the polygons' sizes (saturates at 0xFFFFFFFF, a count no binding can hold).
	uint32_t ComputePolygonBindingCount() const;

	uint32_t GetVertexCount() const { return Vertex.count(); }
	uint32_t GetVertexNormalCount() const { return VertexNormal.count(); }
	uint32_t GetVertexTangentCount() const { return VertexTangentFrame.count(); }
	uint32_t GetRgbCount() const { return VertexColor.count(); }
	uint32_t GetPolygonCount() const { return Primitive.count(); }
	uint32_t GetMaterialCount() const { return materials.count(); }
	uint32_t GetUVCount() const { return VertexUVSet.size(); }

	bool SetVertex(uint32_t i, const Vector3 &position);
	bool SetVertex(uint32_t i, float x, float y, float z) { return SetVertex(i, Vector3(x, y, z)); }
	// The zero vector past the end.
	Vector3 GetVertex(uint32_t i) const { return i < Vertex.count() ? Vertex[i] : Vector3(); }

	bool SetVertexNormal(uint32_t i, const Vector3 &normal);
	bool SetVertexNormal(uint32_t i, float x, float y, float z) { return SetVertexNormal(i, Vector3(x, y, z)); }
	// The zero vector past the end.
	Vector3 GetVertexNormal(uint32_t i) const { return i < VertexNormal.count() ? VertexNormal[i] : Vector3(); }

	// Write values into consecutive corner slots from the polygon's first corner on (they may run
	// on into the following polygons). False, writing nothing, when the polygon or channel does
	// not exist, the destination is empty, or the values do not fit before its end.
	bool SetRgb(uint32_t polygon, const array<Color> &colors) { return SetRgb(polygon, colors.count(), colors.data()); }
	bool SetRgb(uint32_t polygon, uint32_t count, const Color *colors);
	// Transparent black (all zero) past the end.
	Color GetRgb(uint32_t i) const { return i < VertexColor.count() ? VertexColor[i] : Color(0, 0, 0, 0); }
	bool SetUV(uint32_t channel, uint32_t polygon, const array<Vector2> &uvs) {
		return SetUV(channel, polygon, uvs.count(), uvs.data());
	}
	bool SetUV(uint32_t channel, uint32_t polygon, uint32_t count, const Vector2 *uvs);
	// (0, 0) when the channel or i is out of range.
	Vector2 GetUV(uint32_t channel, uint32_t i) const;

	// Counts and materials keep their low 8 bits.
	bool SetPolygon(uint32_t i, int size, int material);
	bool SetPolygonVertexCount(uint32_t i, int size);
	bool SetPolygonMaterialIndex(uint32_t i, int material);
	// 0 when i is out of range.
	uint8_t GetPolygonVertexCount(uint32_t i) const { return i < Primitive.count() ? Primitive[i].Size : 0; }
	uint8_t GetPolygonMaterialIndex(uint32_t i) const { return i < Primitive.count() ? Primitive[i].Material : 0; }

	// Copies a polygon's vertex indices into its binding run (checked against the vertex count
	// only by Validate). Negative ints are taken as their unsigned 32-bit value.
	bool SetPolygonBinding(uint32_t polygon, const array<int> &indices) {
		return SetPolygonBinding(polygon, indices.count(), indices.data());
	}
	bool SetPolygonBinding(uint32_t polygon, uint32_t count, const int *indices);
	bool SetPolygonBinding(uint32_t polygon, uint32_t count, const uint32_t *indices);
	// The polygon's run in PrimitiveBinding, or null when it has none or the run does not lie
	// wholly inside the binding (a binding that no longer matches the sizes).
	const uint32_t *GetPolygonBinding(uint32_t polygon) const;
	// Gives every polygon the run its position gives: offset(p), the sum of the sizes before it.
	void UpdatePolygonBindings();

	// The third argument is accepted for callers that pass one and has no effect.
	bool SetMaterial(int i, const char *path, bool = false);
	// The path as a C string ("" for an empty entry); null when i is out of range.
	const char *GetMaterial(int i) const;

	// Logs one error per failed check and is true when none failed; never changes the geometry.
	bool Validate() const;

	// The box of the positions; the zero box without vertices.
	MinMax ComputeMinMax() const;

	// Derived data (geometry_normals.cpp, geometry_tangents.cpp, geometry_adjacency.cpp,
	// geometry_bones.cpp). Each array is a cache keyed only on its element count: a computation
	// runs again when the count differs from the one it needs, or when forced.
	bool ComputePolygonNormal(bool force);
	bool ComputeVertexNormal(float angle = DefaultCreaseAngle, bool force = false);
	bool ComputePolygonTangent(uint32_t channel, bool force);
	bool ComputeVertexTangent(bool negate_t = false, bool negate_b = false, bool force = false);
	void ReverseTangentFrame(bool t, bool b);
	void ComputePolygonBindingOffset(array<uint32_t> &out) const;
	void ComputeVertexPolygonList(array<VertexPolygonList> &out) const;
	// 1 for a vertex that every polygon using it (of the material, or of any with -1) may share,
	// that is with equal material, normal, colour and UVs at each of its corners; else 0.
	void ComputeVertexSharingMask(array<uint8_t> &out, const array<uint32_t> &offsets,
	                              const array<VertexPolygonList> &lists, int material) const;
	bool ComputeBoneMinMax(array<MinMax> &out) const;
	// Whether the corners at two binding indices differ too much in normal, colour or UVs to share
	// one vertex (the test of ComputeVertexSharingMask).
	bool CornersDiffer(uint32_t r, uint32_t q) const;

	// Fields, under the names the type registry reflects.
	uint32_t flags = 0;
	string LodProxy;
	float LodDistance = 100;
	string ShadowProxy;
	array<Vector3> Vertex;
	array<Vector3> VertexNormal;
	array<TangentFrame> VertexTangentFrame;
	array<Color> VertexColor;
	array_list<UVSet> VertexUVSet;
	array<Polygon> Primitive;
	array<uint32_t> PrimitiveBinding;
	array<string> BoneName;
	array<Matrix4> BoneBindPose;
	array<GeometrySkin> VertexSkin;
	array<Vector3> PrimitiveNormal;
	array<TangentFrame> PrimitiveTangentFrame;

private:
	// The binding index of a polygon's first corner: its own run when it has one that fits the
	// binding, else the sum of the sizes before it (stopping once it reaches limit).
	uint32_t FirstCornerSlot(uint32_t polygon, uint32_t limit) const;
	// True when the binding holds exactly one index per polygon corner, as the per-corner
	// computations need.
	bool HasMatchingBinding() const;

	string name;
	array<string> materials;
};

using sGeometry = shared_ptr<Geometry>;

} // namespace vx::core
