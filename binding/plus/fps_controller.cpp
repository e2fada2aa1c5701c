// The Lua class FPSController: a first-person camera controller owned by its box. The constructor
// takes zero to five numbers, the rest defaulting; positions and rotations are set from a Vector3
// or a table of three numbers.
#include "binding/plus/plus_types.h"
#include "binding/runtime/class_declaration.h"
#include "binding/runtime/value_conversion.h"

namespace vx::binding {
namespace {

void SetPos(FPSController &controller, Vector3Arg position) { controller.SetPos(position); }
void SetRot(FPSController &controller, Vector3Arg rotation) { controller.SetRot(rotation); }

using FPSControllerClass =
    Class<FPSController,
          Constructors<
              Form<&Construct<FPSController, float, float, float, float, float>, Defaults<0.f, 0.f, 0.f, 10.f, 4.f>>>,
          Method<"SetSmoothFactor", &FPSController::SetSmoothFactor>,
          Method<"ApplyToNode", &FPSController::ApplyToNode>,
          Method<"Update", &FPSController::Update>,
          Method<"UpdateAndApplyToNode", &FPSController::UpdateAndApplyToNode>,
          Method<"GetPos", &FPSController::GetPos>,
          Method<"GetRot", &FPSController::GetRot>,
          Method<"SetPos", &SetPos>,
          Method<"SetRot", &SetRot>>;

} // namespace

ClassRecord &fps_controller_class = FPSControllerClass::record;

} // namespace vx::binding
