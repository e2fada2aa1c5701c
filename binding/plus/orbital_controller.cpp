// The Lua class OrbitalController: an orbiting camera controller owned by its box, made without
// arguments.
#include "binding/plus/plus_types.h"
#include "binding/runtime/class_declaration.h"

namespace vx::binding {
namespace {

using OrbitalControllerClass = Class<OrbitalController,
                                     Constructor<>,
                                     Method<"ApplyToNode", &OrbitalController::ApplyToNode>,
                                     Method<"Update", &OrbitalController::Update>,
                                     Method<"UpdateAndApplyToNode", &OrbitalController::UpdateAndApplyToNode>>;

} // namespace

ClassRecord &orbital_controller_class = OrbitalControllerClass::record;

} // namespace vx::binding
