// The Lua class StringSignal: a signal carrying one engine string (typed text, for instance).
// Scripts count, clear and emit; the engine owns every such signal.
#include "binding/foundation/foundation_types.h"
#include "binding/runtime/class_declaration.h"

namespace vx::binding {
namespace {

using S = Signal1<string>;

// The members live in the signal's base template: the class is named by its own type.
uint32_t GetListenerCount(const S& signal) { return signal.GetListenerCount(); }
void DisconnectAll(S& signal) { signal.DisconnectAll(); }
void Emit(S& signal, string text) { signal.Emit(text); }

using StringSignalClass = Class<S,
    Method<"GetListenerCount", &GetListenerCount>,
    Method<"DisconnectAll", &DisconnectAll>,
    Method<"Emit", &Emit>,
    Destructor<nullptr>>;

} // namespace

ClassRecord& string_signal_class = StringSignalClass::record;

} // namespace vx::binding
