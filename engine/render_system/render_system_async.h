#pragma once

#include "engine/foundation/future.h"
#include "engine/foundation/shared_object.h"
#include "engine/render_system/render_system.h"
#include "engine/renderer/renderer.h"

namespace vx::render {

// The front through which any thread drives the render system: each operation is queued on the
// worker that owns its renderer's graphics context, behind the calls of every other front of that
// renderer (so a render-system call and a renderer call keep the order they were made in), and
// answered by a future. Without task workers, or on that worker, a call runs before the method
// returns. Every queued call holds the render system and the renderer until it has run.
class RenderSystemAsync : public shared_object {
public:
	// Drives the render system (not null).
	explicit RenderSystemAsync(RenderSystem *render_system);
	~RenderSystemAsync() override;

	RenderSystem *GetRenderSystem() const { return render_system.get(); }

	// RenderSystem::Initialize on the worker of the renderer given; false at once, with an error
	// line, for a null renderer.
	future<bool> Initialize(gpu::Renderer *renderer, bool full = true);
	// RenderSystem::Free on the worker of the render system's renderer. Without a renderer nothing
	// of it touches a graphics context: it runs here.
	future<void> Free();

private:
	shared_ptr<RenderSystem> render_system;
};

using sRenderSystemAsync = shared_ptr<RenderSystemAsync>;

} // namespace vx::render
