#pragma once

#include "engine/foundation/shared_object.h"
#include "engine/mixer/mixer_async.h"
#include "engine/render_system/render_system_async.h"
#include "engine/renderer/renderer_async.h"

#include <atomic>

namespace vx::core {

// What logic scripts reach of the engine as their global `engine`: the fronts of the render
// system, the renderer and the mixer (each may be null) and the delta of the frame being updated.
// Whoever makes a script system makes it from the fronts it has.
class ScriptEngineEnv : public shared_object {
public:
	ScriptEngineEnv(render::RenderSystemAsync *render_system, gpu::RendererAsync *renderer, audio::MixerAsync *mixer);
	// Releases the mixer front first, then the renderer's, then the render system's.
	~ScriptEngineEnv() override;

	render::RenderSystemAsync *GetRenderSystemAsync() const { return render_system.get(); }
	gpu::RendererAsync *GetRendererAsync() const { return renderer.get(); }
	audio::MixerAsync *GetMixerAsync() const { return mixer.get(); }
	// Seconds; written by the script system at every update, read by scripts on any worker.
	float GetClockDelta() const { return clock_delta.load(std::memory_order_relaxed); }
	void SetClockDelta(float seconds) { clock_delta.store(seconds, std::memory_order_relaxed); }

private:
	shared_ptr<render::RenderSystemAsync> render_system;
	shared_ptr<gpu::RendererAsync> renderer;
	shared_ptr<audio::MixerAsync> mixer;
	std::atomic<float> clock_delta{0};
};

} // namespace vx::core
