// The Lua classes Vector3Signal and Vector4Signal. Emit reads a vector box or a table of numbers
// into a local copy, which is all a listener can change.
#include "binding/foundation/signal_members.h"
#include "binding/math/math_future_types.h"
#include "binding/runtime/value_conversion.h"

namespace vx::binding {

ClassRecord *const math_signal_classes[2] = {
    &SignalClass<Signal1<Vector3 &>, Vector3ArgOf<"vx::Vector3 &">>::record,
    &SignalClass<Signal1<Vector4 &>, Vector4ArgOf<"vx::Vector4 &">>::record,
};

} // namespace vx::binding
