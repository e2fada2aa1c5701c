#include "engine/renderer/renderer.h"

#include "engine/foundation/assert.h"

#include <atomic>

namespace vx {
namespace {
std::atomic<gpu::Renderer *> process_renderer{nullptr};
}

gpu::Renderer *GetRenderer() { return process_renderer.load(); }
} // namespace vx

namespace vx::gpu {
namespace {
std::atomic<RendererSignals *> process_signals{nullptr};
}

Renderer::Renderer() {
	gpu::Renderer *none = nullptr;
	const bool first = process_renderer.compare_exchange_strong(none, this);
	VX_ASSERT(first);
	if (RendererSignals *signals = GetRendererSignals())
		signals->renderer_created.Emit(*this);
}

Renderer::~Renderer() {
	if (RendererSignals *signals = GetRendererSignals())
		signals->renderer_deleted.Emit(*this);
	gpu::Renderer *self = this;
	process_renderer.compare_exchange_strong(self, nullptr);
}

void SetRendererSignals(RendererSignals *signals) { process_signals.store(signals); }
RendererSignals *GetRendererSignals() { return process_signals.load(); }

} // namespace vx::gpu
