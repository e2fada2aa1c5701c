#pragma once

#include "engine/foundation/shared_object.h"
#include "engine/foundation/signal.h"

#include <cstdint>

namespace vx::gpu {

// The GPU renderer. Only one exists at a time: it is GetRenderer() from its construction to its
// destruction, which emit the process's renderer-created and renderer-deleted signals.
class Renderer : public shared_object {
public:
	Renderer();
	~Renderer() override;

	// Releases the renderer's resources and closes its back end; runs on the renderer's worker.
	virtual void Close() = 0;

	// The task worker that owns the graphics context; every call on the renderer is queued there.
	uint8_t GetWorkerAffinity() const { return worker_affinity; }

	// Emitted on the rendering worker by each shown frame, before the buffers are swapped.
	Signal1<Renderer &> show_frame_signal;

protected:
	uint8_t worker_affinity = 0;
};

// The renderer-created and renderer-deleted signals of the process.
struct RendererSignals {
	Signal1<Renderer &> renderer_created;
	Signal1<Renderer &> renderer_deleted;
};

void SetRendererSignals(RendererSignals *signals);
// Null until start-up installed them.
RendererSignals *GetRendererSignals();

} // namespace vx::gpu

namespace vx {
// The process's renderer, set by its constructor and cleared by its destructor; null while none
// exists.
gpu::Renderer *GetRenderer();
} // namespace vx
