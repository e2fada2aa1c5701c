#pragma once

#include "engine/foundation/shared_object.h"
#include "engine/math/min_max.h"
#include "engine/render_system/render_pass.h"
#include "engine/scene/rendering/renderable_members.h"

#include <cstdint>
#include <vector>

namespace vx::core {

class Component;

// The scene's static renderables as one renderable: a binary tree of boxes over their world
// bounds, built again whenever the membership changed, walked against the frustum. A subtree whose
// box lies inside is drawn whole without further tests; leaves (at most four members unless no
// split separates them) are drawn without a test. Bounds are taken when the tree is built; a
// member whose component was still loading then is measured again, and the tree rebuilt, once
// the component is ready (RefreshPending tells the tree). Despite the name the tree is binary.
class OctreeRenderable : public render::IRenderable {
public:
	static constexpr uint32_t leaf_size = 4;
	static constexpr uint32_t no_child = ~0u;

	// One member as the last build measured it; holds a reference on the renderable.
	struct Item {
		render::IRenderable *renderable;
		MinMax bounds;
	};
	// Inner nodes have both children, leaves none. A node covers a run of the build's item order
	// (GetItemOrder), its leaves' runs following each other left to right.
	struct TreeNode {
		MinMax bounds;
		uint32_t first;
		uint32_t count;
		uint32_t left = no_child;
		uint32_t right = no_child;
		bool IsLeaf() const { return left == no_child; }
	};

	OctreeRenderable() = default;
	~OctreeRenderable() override;

	// The component, when given, is asked whether it is ready when the member is measured.
	void Add(render::IRenderable *renderable, Component *component = nullptr);
	// Drops every entry of the renderable; the last build keeps its items until the next build.
	void Remove(render::IRenderable *renderable);
	uint32_t GetCount() const { return members.GetCount(); }
	bool IsDirty() const { return dirty; }
	// Marks the tree for a rebuild when a member measured while its component was not ready has
	// become ready since. On the drawing thread, before the frame's first gathering.
	void RefreshPending();

	// The root's box, or the zero box without a tree; builds nothing.
	MinMax GetMinMax() const override;
	bool IsVisible(const FrustumPlanes &) const override { return true; }
	// Rebuilds when the membership changed, then walks the tree.
	void GetRenderPrimitives(const FrustumPlanes &frustum_planes, const Matrix4 &frustum_view,
	                         const FrustumPlanes &camera_planes, const Matrix4 &camera_view,
	                         render::PrimitiveLists &lists, Context context) override;

	// The last build: items, nodes (the root first) and the order leaves hold their items in.
	void Rebuild();
	const std::vector<Item> &GetItems() const { return items; }
	const std::vector<TreeNode> &GetNodes() const { return nodes; }
	const std::vector<const Item *> &GetItemOrder() const { return order; }
	const RenderableMembers &GetMembers() const { return members; }

private:
	struct Gather;
	void ReleaseItems();
	// Builds the node over order[first, first + count) and answers its index.
	uint32_t Build(uint32_t first, uint32_t count);
	void Visit(uint32_t node, const Gather &gather) const;
	void Collect(const TreeNode &node, const Gather &gather) const;

	bool dirty = true;
	std::vector<Item> items;
	std::vector<TreeNode> nodes;
	std::vector<const Item *> order;
	RenderableMembers members;
	// Components that were not ready when their members were measured.
	std::vector<shared_ptr<Component>> pending;
};

} // namespace vx::core
