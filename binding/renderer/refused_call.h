#pragma once

// The answer of a renderer call refused before it reaches the renderer (a null texture, picture
// or target): false at once, as a ready future on the asynchronous front.

#include "engine/foundation/future.h"

#include <type_traits>

namespace vx::binding {

template <class V> V Refused() {
	if constexpr (std::is_same_v<V, bool>) {
		return false;
	} else {
		promise<bool> answer;
		answer.set_value(false);
		return answer.get_future();
	}
}

} // namespace vx::binding
