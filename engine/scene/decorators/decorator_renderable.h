#pragma once

#include "engine/foundation/critical_section.h"
#include "engine/foundation/vector.h"
#include "engine/math/frustum_planes.h"
#include "engine/math/min_max.h"
#include "engine/render_system/render_geometry.h"
#include "engine/render_system/render_pass.h"
#include "engine/scene/decorators/packed_transform.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace vx::core {

// Many copies of one render geometry, each placed by its own world matrix: the instances are
// stored packed, a tree of boxes over them is built again whenever instances or the geometry
// changed, and drawing culls whole branches, stops at a range in front of the viewer and draws
// only a share of each leaf that shrinks with distance (decimation).
//
// The culling calls IsVisible from several workers at once and shadow passes gather beside the
// camera pass: the first of them that finds the tree out of date rebuilds it under the lock, the
// others wait for it; once built, the tree is only read. Instances, the geometry and the settings
// change between frames (the decorator applies them at the scene's commit).
class DecoratorRenderable : public render::IRenderable {
public:
	static constexpr uint32_t no_node = 0xFFFFFFFFu;
	// A range of this many instances is always split (unless the split separates nothing).
	static constexpr uint32_t leaf_limit = 64;
	static constexpr uint32_t default_emit_budget = 100000;

	// An inner node's two links are its left and right child (no_node when missing); a leaf's are
	// the first and the end position of its range in the index list.
	struct Node {
		MinMax box;
		uint8_t leaf;
		uint32_t left_or_first;
		uint32_t right_or_end;
	};

	DecoratorRenderable() = default;
	~DecoratorRenderable() override;

	// The root's box, after a rebuild when the tree is out of date; the zero box without a tree.
	MinMax GetMinMax() const override;
	// Rebuilds when out of date; false without a tree, else whether the root's box is seen.
	bool IsVisible(const FrustumPlanes &frustum) const override;
	// The pass frustum, with its far plane replaced by the range plane of the main view unless
	// the context is a shadow pass; the main view chooses the decimation and the levels of detail.
	void GetRenderPrimitives(const FrustumPlanes &frustum_planes, const Matrix4 &frustum_view,
	                         const FrustumPlanes &camera_planes, const Matrix4 &camera_view,
	                         render::PrimitiveLists &lists, Context context) override;

	// Packs and appends the matrices in order; the tree is rebuilt at its next use.
	void AddInstances(const Matrix4 *matrices, uint32_t count);
	// The tree is rebuilt at its next use.
	void SetGeometry(const render::sGeometry &value);
	render::sGeometry GetGeometry() const { return geometry; }
	float GetRange() const { return range.load(std::memory_order_relaxed); }
	void SetRange(float value) { range.store(value, std::memory_order_relaxed); }
	bool GetDecimate() const { return decimate.load(std::memory_order_relaxed); }
	void SetDecimate(bool value) { decimate.store(value, std::memory_order_relaxed); }
	float GetDecimationRangeStart() const { return decimation_range_start.load(std::memory_order_relaxed); }
	void SetDecimationRangeStart(float value) { decimation_range_start.store(value, std::memory_order_relaxed); }
	uint32_t GetEmitBudget() const { return emit_budget; }

	// The tree as the last rebuild left it, for inspection between frames.
	bool IsDirty() const { return dirty.load(std::memory_order_acquire); }
	void RebuildIfDirty() const;
	uint32_t GetInstanceCount() const { return instances.size(); }
	const vector<PackedTransform> &GetInstances() const { return instances; }
	const std::vector<uint32_t> &GetIndexList() const { return index_list; }
	const std::vector<Node> &GetNodes() const { return nodes; }
	uint32_t GetRoot() const { return root; }
	uint32_t GetLeafCount() const { return leaf_count; }

	// One split's partition of indices[0, count): in order, the indices whose instance lies below m
	// on the axis go to the front and the others to the back, filled from the end (so the back part
	// comes out reversed). scratch holds count values. Answers the size of the front part.
	static uint32_t Partition(const PackedTransform *instances, uint32_t *indices, uint32_t *scratch, uint32_t count,
	                          int axis, float m);
	// How many instances a leaf of count instances draws whose box centre lies at distance from
	// the viewer.
	static uint32_t DecimatedCount(uint32_t count, float distance, float range, float start);

private:
	struct Gather;

	// Under the lock.
	void Rebuild() const;
	uint32_t Build(uint32_t first, uint32_t end, const MinMax &box, const Vector3 &size,
	               std::vector<uint32_t> &scratch) const;
	uint32_t MakeLeaf(uint32_t first, uint32_t end) const;
	void Traverse(uint32_t node, Gather &gather) const;
	void DrawAll(uint32_t node, Gather &gather) const;
	void DrawLeaf(const Node &leaf, bool clipped, Gather &gather) const;

	mutable critical_section lock;
	mutable std::atomic<bool> dirty{false};
	std::atomic<float> range{1000.f};
	std::atomic<bool> decimate{true};
	std::atomic<float> decimation_range_start{250.f};
	render::sGeometry geometry;
	// The leaf shuffle reorders them inside each leaf, so they are part of the tree's state.
	mutable vector<PackedTransform> instances;
	mutable std::vector<uint32_t> index_list;
	mutable std::vector<Node> nodes;
	mutable uint32_t root = 0;
	uint32_t emit_budget = default_emit_budget;
	mutable uint32_t leaf_count = 0;
};

} // namespace vx::core
