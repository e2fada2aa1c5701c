#include "engine/renderer/renderer.h"

#include "engine/foundation/assert.h"

#include <atomic>

namespace vx {
gpu::Renderer *g_renderer = nullptr;
}

namespace vx::gpu {
namespace {
std::atomic<RendererSignals *> process_signals{nullptr};
}

Renderer::Renderer() {
	VX_ASSERT(g_renderer == nullptr);
	g_renderer = this;
	if (RendererSignals *signals = GetRendererSignals())
		signals->renderer_created.Emit(*this);
}

Renderer::~Renderer() {
	if (RendererSignals *signals = GetRendererSignals())
		signals->renderer_deleted.Emit(*this);
	if (g_renderer == this)
		g_renderer = nullptr;
}

void SetRendererSignals(RendererSignals *signals) { process_signals.store(signals); }
RendererSignals *GetRendererSignals() { return process_signals.load(); }

} // namespace vx::gpu
