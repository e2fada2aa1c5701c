// The Lua class ScriptEngineEnv: what logic scripts reach of the engine as their global `engine`,
// the render system, renderer and mixer fronts (each may be nil) and the frame's delta.
#include "binding/mixer/mixer_types.h"
#include "binding/render_system/render_system_types.h"
#include "binding/renderer/renderer_types.h"
#include "binding/runtime/class_declaration.h"
#include "binding/scene/script_types.h"

namespace vx::binding {
namespace {

using core::ScriptEngineEnv;

using ScriptEngineEnvClass = Class<ScriptEngineEnv,
                                   Constructor<render::RenderSystemAsync *, gpu::RendererAsync *, audio::MixerAsync *>,
                                   Method<"GetRenderSystemAsync", &ScriptEngineEnv::GetRenderSystemAsync>,
                                   Method<"GetRendererAsync", &ScriptEngineEnv::GetRendererAsync>,
                                   Method<"GetMixerAsync", &ScriptEngineEnv::GetMixerAsync>,
                                   Method<"GetClockDelta", &ScriptEngineEnv::GetClockDelta>>;

} // namespace

ClassRecord &script_engine_env_class = ScriptEngineEnvClass::record;

} // namespace vx::binding
