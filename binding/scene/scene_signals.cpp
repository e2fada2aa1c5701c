// The Lua classes NodeSignal, SceneSignal, SceneRenderSystemSignal, SceneSerializationSignal,
// SceneDeserializationSignal and ScriptErrorSignal: the signals of scenes and scene scripts. Their
// listeners receive the script's own payload object, except script errors, which are copied.
#include "binding/foundation/signal_members.h"
#include "binding/scene/scene_types.h"

namespace vx::binding {

ClassRecord *const scene_signal_classes[6] = {
    &SignalClass<core::NodeSignal, core::NodeEvent &>::record,
    &SignalClass<core::SceneSignal, core::SceneEvent &>::record,
    &SignalClass<core::SceneRenderSystemSignal, core::Scene &, render::RenderSystem &>::record,
    &SignalClass<core::SceneSerializationSignal, core::SceneSerializationState &>::record,
    &SignalClass<core::SceneDeserializationSignal, core::SceneDeserializationState &>::record,
    &SignalClass<Signal1<core::ScriptError>, core::ScriptError>::record,
};

} // namespace vx::binding
