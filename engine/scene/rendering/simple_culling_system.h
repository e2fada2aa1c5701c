#pragma once

#include "engine/render_system/render_pass.h"
#include "engine/scene/rendering/renderable_members.h"

#include <cstdint>
#include <vector>

namespace vx::render {
class Geometry;
}

namespace vx::core {

class Node;

// The scene's dynamic renderables as one renderable: every time it is asked for primitives it
// tests all of its members against the frustum, in slices of 512 members run as tasks on any
// worker, then gathers the visible members' primitives in member order on the calling thread.
// It always answers visible itself. Membership changes only between frames (the scene's commit).
class SimpleCullingSystem : public render::IRenderable {
public:
	static constexpr uint32_t slice_size = 512;

	// Appends the renderable with a reference; null is ignored.
	void Add(render::IRenderable *renderable);
	// Drops every entry of the renderable.
	void Remove(render::IRenderable *renderable);
	uint32_t GetCount() const { return members.GetCount(); }
	const RenderableMembers &GetMembers() const { return members; }
	// Closes the holes removals left; between frames only.
	void Compact() {
		members.Compact();
		shortcuts_valid = false;
	}
	// Takes shortcuts to where its objects' bounds and draw records come from (their world matrix
	// in the transform system, their geometry), so that culling and gathering read those instead
	// of walking object, node and transform for each member. They hold until the membership or the render layout stamp
	// changes; until they are taken again, culling asks each renderable. On the drawing thread,
	// before the frame's first gathering.
	void Refresh();
	bool HasShortcuts() const;

	// The zero box when empty, else the union of the members' boxes.
	MinMax GetMinMax() const override;
	bool IsVisible(const FrustumPlanes &) const override { return true; }
	void GetRenderPrimitives(const FrustumPlanes &frustum_planes, const Matrix4 &frustum_view,
	                         const FrustumPlanes &camera_planes, const Matrix4 &camera_view,
	                         render::PrimitiveLists &lists, Context context) override;

	// Where one object member's bounds and draw records come from; a null world means the
	// renderable is asked.
	struct Shortcut {
		const Matrix4 *world;
		render::Geometry *geometry;
		const Node *node;
	};

private:
	RenderableMembers members;
	std::vector<Shortcut> shortcuts;
	uint32_t shortcuts_stamp = 0;
	bool shortcuts_valid = false;
};

} // namespace vx::core
