#pragma once

// The members every signal class shares: GetListenerCount, DisconnectAll and Emit. Scripts cannot
// connect listeners; those are always engine code. Emit takes the signal's payload through the
// readers of the Param types given (a Vector3ArgOf for a vector given as a table, UncheckedText
// for any value taken as its text), which convert to what the signal carries.
//   using IntSignalClass = vb::SignalClass<vx::Signal1<int>, int>;

#include "binding/runtime/class_declaration.h"
#include "binding/runtime/unchecked_text.h"
#include "engine/foundation/signal.h"

#include <cstdint>
#include <type_traits>

namespace vx::binding {

template <class S, class... Payload> struct SignalMembers {
	static uint32_t GetListenerCount(S &signal) { return signal.GetListenerCount(); }
	static void DisconnectAll(S &signal) { signal.DisconnectAll(); }
	// Emitting does not change the signal: the interface names its object constant.
	static void Emit(S &signal, Payload... payload) { signal.Emit(Unwrap(payload)...); }

	template <class P> static decltype(auto) Unwrap(P &value) {
		if constexpr (std::is_same_v<std::remove_cv_t<P>, UncheckedText>)
			return (value.text);
		else
			return (value);
	}

	using Members = Family<Constructor<>,
	                       Method<"GetListenerCount", &GetListenerCount>,
	                       Method<"DisconnectAll", &DisconnectAll>,
	                       Method<"Emit", &Emit, Spell<0, Join<Bound<S>::qualified, " const *">()>>>;
};

template <class S, class... Payload> using SignalClass = Class<S, typename SignalMembers<S, Payload...>::Members>;

} // namespace vx::binding
