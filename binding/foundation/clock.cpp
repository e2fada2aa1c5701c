// The Lua class Clock: the frame clock a script updates once per frame.
#include "binding/foundation/foundation_types.h"
#include "binding/runtime/class_declaration.h"

namespace vx::binding {
namespace {

using ClockClass = Class<Clock,
                         Constructor<>,
                         Method<"Reset", &Clock::Reset>,
                         Method<"Update", &Clock::Update>,
                         Method<"Skip", &Clock::Skip>,
                         Method<"Get", &Clock::Get>,
                         Method<"GetDelta", &Clock::GetDelta>>;

} // namespace

ClassRecord &clock_class = ClockClass::record;

} // namespace vx::binding
