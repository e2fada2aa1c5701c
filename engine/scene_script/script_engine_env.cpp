/*
 * Holds shared references to the engine fronts and releases them in a fixed order.
 */
#include "engine/scene_script/script_engine_env.h"

namespace vx::core {

ScriptEngineEnv::ScriptEngineEnv(render::RenderSystemAsync *render_system, gpu::RendererAsync *renderer,
                                 audio::MixerAsync *mixer)
    : render_system(render_system), renderer(renderer), mixer(mixer) {}

ScriptEngineEnv::~ScriptEngineEnv() {
	// Explicit resets keep the order independent of member declarations.
	mixer.reset();
	renderer.reset();
	render_system.reset();
}

} // namespace vx::core
