// The Lua class Environment: the scene's clear colour, ambient light, fog and time of day,
// attached to the scene itself. Colours also come as tables of three or four numbers.
#include "binding/runtime/class_declaration.h"
#include "binding/runtime/value_conversion.h"
#include "binding/scene/scene_component_types.h"

namespace vx::binding {
namespace {

using core::Environment;

using EnvironmentClass = Class<Environment,
                               Constructor<>,
                               Method<"GetTimeOfDay", &Environment::GetTimeOfDay>,
                               Method<"SetTimeOfDay", &Environment::SetTimeOfDay>,
                               Method<"GetBackgroundColor", &Environment::GetBackgroundColor>,
                               Method<"SetBackgroundColor", &Taking<&Environment::SetBackgroundColor, ColorArg>::Set>,
                               Method<"GetAmbientIntensity", &Environment::GetAmbientIntensity>,
                               Method<"SetAmbientIntensity", &Environment::SetAmbientIntensity>,
                               Method<"GetAmbientColor", &Environment::GetAmbientColor>,
                               Method<"SetAmbientColor", &Taking<&Environment::SetAmbientColor, ColorArg>::Set>,
                               Method<"GetFogColor", &Environment::GetFogColor>,
                               Method<"SetFogColor", &Taking<&Environment::SetFogColor, ColorArg>::Set>,
                               Method<"GetFogNear", &Environment::GetFogNear>,
                               Method<"SetFogNear", &Environment::SetFogNear>,
                               Method<"GetFogFar", &Environment::GetFogFar>,
                               Method<"SetFogFar", &Environment::SetFogFar>>;

} // namespace

ClassRecord &environment_class = EnvironmentClass::record;

} // namespace vx::binding
