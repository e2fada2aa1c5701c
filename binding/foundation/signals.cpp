// The Lua classes VoidSignal, IntSignal and StringStringSignal: signals of plain payloads.
#include "binding/foundation/signal_members.h"
#include "binding/foundation/signal_types.h"

namespace vx::binding {

ClassRecord *const plain_signal_classes[3] = {
    &SignalClass<Signal0<void>>::record,
    &SignalClass<Signal1<int>, int>::record,
    &SignalClass<Signal2<string, string>, UncheckedText, UncheckedText>::record,
};

} // namespace vx::binding
