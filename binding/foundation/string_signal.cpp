// The Lua class StringSignal: a signal carrying one engine string (typed text, for instance). Emit
// takes any value as its text.
#include "binding/foundation/foundation_types.h"
#include "binding/foundation/signal_members.h"

namespace vx::binding {

ClassRecord &string_signal_class = SignalClass<Signal1<string>, UncheckedText>::record;

} // namespace vx::binding
