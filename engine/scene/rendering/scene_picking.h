#pragma once

#include "engine/foundation/array_list.h"
#include "engine/foundation/future.h"
#include "engine/foundation/shared_object.h"
#include "engine/math/matrix4.h"
#include "engine/math/matrix44.h"
#include "engine/math/rect.h"
#include "engine/math/vector3.h"
#include "engine/picture/picture.h"

#include <cstdint>

namespace vx {
class task_set;
}

namespace vx::gpu {
class RenderTarget;
class Texture;
} // namespace vx::gpu

namespace vx::render {
class RenderSystem;
}

namespace vx::core {

class Node;
class RenderableSystem;
class Scene;

// Which nodes the screen shows inside a rectangle of pixels, and which world position lies under
// a pixel. Prepare draws the scene's renderables once more on the renderer's worker into a target
// of its own, each primitive in the colour of its node's uid, and reads the colours and the depth
// back into two pictures; Pick and PickWorld then answer from them on the caller's thread until
// the next Prepare. The pass uses the view of the last frame drawn: prepare after a frame and wait
// for the future before picking.
class ScenePicking {
public:
	// Holds a reference on the render system, whose renderer and internal resolution it uses.
	explicit ScenePicking(render::RenderSystem *render_system);
	// Waits for every pass still queued first: a pass works on this object.
	~ScenePicking();
	ScenePicking(const ScenePicking &) = delete;
	ScenePicking &operator=(const ScenePicking &) = delete;

	// Queues the picking pass on the renderer's worker and answers its success. A scene without a
	// renderable system, a GPU step that fails or a singular projection answer false; a pass that
	// fails keeps the pictures of the last one that captured them.
	future<bool> Prepare(const Scene &scene, bool capture_nodes, bool capture_depth);

	// The nodes drawn inside the rectangle of the viewport (top-left origin, y down, both ends
	// included, clamped to the viewport, either order), each once, in the order their first texel
	// is met row by row from the top. False before any node capture (the list untouched) and for a
	// rectangle wholly outside (the list emptied).
	bool Pick(const Scene &scene, const iRect &rectangle, shared_array_list<Node *> &out);
	bool Pick(const Scene &scene, int x, int y, shared_array_list<Node *> &out);
	// The world position under the texel (x, y) of the render target as captured: bottom-left
	// origin, y up. False before any depth capture, outside the depth picture and for an empty
	// viewport. The scene is not used.
	bool PickWorld(const Scene &scene, float x, float y, Vector3 &out) const;

	render::RenderSystem *GetRenderSystem() const { return render_system.get(); }
	const Picture &GetNodePicture() const { return node_picture; }
	const Picture &GetDepthPicture() const { return depth_picture; }
	const iRect &GetViewport() const { return viewport; }

private:
	// The body of Prepare, on the renderer's worker.
	bool RunPass(RenderableSystem *renderables, bool capture_nodes, bool capture_depth);
	// Makes the texture when it does not exist yet, else resizes it; false when it cannot be made.
	bool PrepareTexture(shared_ptr<gpu::Texture> &texture, const char *name, int format, int32_t width, int32_t height);

	shared_ptr<render::RenderSystem> render_system;
	shared_ptr<gpu::RenderTarget> render_target;
	shared_ptr<gpu::Texture> color_texture;
	shared_ptr<gpu::Texture> depth_texture;
	Picture node_picture;
	Picture depth_picture;
	iRect viewport;
	Matrix4 view_matrix;
	Matrix44 inverse_projection = Matrix44::Identity;
	// The passes queued and not yet run; the destructor waits for it.
	shared_ptr<task_set> passes;
};

} // namespace vx::core
