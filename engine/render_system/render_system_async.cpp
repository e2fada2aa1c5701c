#include "engine/render_system/render_system_async.h"

#include "engine/foundation/log.h"
#include "engine/foundation/stored_call.h"
#include "engine/task_system/worker_front.h"

namespace vx::render {

RenderSystemAsync::RenderSystemAsync(RenderSystem *render_system) : render_system(render_system) {}

RenderSystemAsync::~RenderSystemAsync() = default;

future<bool> RenderSystemAsync::Initialize(gpu::Renderer *renderer, bool full) {
	if (!renderer) {
		error("Initialize: no renderer given to the render system's front");
		future<bool> refused;
		detail::complete_with(refused, [] { return false; });
		return refused;
	}
	const shared_ptr<gpu::Renderer> target(renderer);
	return worker_front<gpu::Renderer>::Queue<bool>(
	    target, [r = target, system = render_system, full] { return system->Initialize(r.get(), full); });
}

future<void> RenderSystemAsync::Free() {
	const shared_ptr<gpu::Renderer> target(render_system->GetRenderer());
	if (!target) {
		future<void> freed;
		detail::complete_with(freed, [system = render_system] { system->Free(); });
		return freed;
	}
	return worker_front<gpu::Renderer>::Queue<void>(target, [system = render_system] { system->Free(); });
}

} // namespace vx::render
