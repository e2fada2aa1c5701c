#include "engine/render_system/render_system.h"

#include "engine/foundation/assert.h"
#include "engine/foundation/format.h"
#include "engine/foundation/log.h"
#include "engine/foundation/time.h"
#include "engine/render_system/light_pass.h"

#include <atomic>

namespace vx {
namespace {
std::atomic<render::RenderSystem *> process_render_system{nullptr};
}

render::RenderSystem *GetRenderSystem() { return process_render_system.load(); }
void SetRenderSystem(render::RenderSystem *render_system) { process_render_system.store(render_system); }

} // namespace vx

namespace vx::render {

RenderSystem::RenderSystem() {
	raster_font_batch.Reserve(8);
	frame_statistics.start_us = uint32_t(time::now_us());
	// A second render system is a misuse the run survives: the newest one becomes the process's.
	if (GetRenderSystem() != nullptr)
		AssertFailed(__FILE__, __LINE__, "vx::render::RenderSystem::RenderSystem", "g_render_system == nullptr",
		             nullptr);
	SetRenderSystem(this);
	immediate_vertex_layout.AddAttribute(core::VertexAttribute::Position, 3, gpu::ValueFloat, false);
	immediate_vertex_layout.AddAttribute(core::VertexAttribute::Color0, 4, gpu::ValueUByte, true);
	immediate_vertex_layout.AddAttribute(core::VertexAttribute::UV0, 2, gpu::ValueUShort, true);
	immediate_vertex_layout.End();
}

RenderSystem::~RenderSystem() {
	RenderSystem::Free();
	// Another render system made since this one stays the process's.
	RenderSystem *self = this;
	process_render_system.compare_exchange_strong(self, nullptr);
	// The members go in reverse order: the caches, already emptied by Free, and the signals with
	// their listeners.
	frame_output = nullptr;
	frame_lists.Clear();
}

shared_ptr<gpu::Renderer> RenderSystem::ShareRenderer() const {
	std::lock_guard<std::mutex> held(renderer_lock);
	return renderer;
}

bool RenderSystem::HasRenderer(const char *operation) const {
	if (renderer)
		return true;
	error(format("%1: the render system has no renderer").arg(operation).c_str());
	return false;
}

} // namespace vx::render
