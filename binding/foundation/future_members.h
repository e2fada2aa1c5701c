#pragma once

// The members every future class shares: valid, is_ready, get, wait and wait_for. A future class
// is declared as
//   template <> struct vb::Bound<vx::future<bool>> : vb::BoundInstance<..., "vx::future< bool >", "FutureBool", ...> {};
//   using FutureBoolClass = vb::FutureClass<bool>;
// A handle made by a script holds no state and never becomes ready: waits on it return at once,
// get answers nil and wait_for answers future_timeout. In a machine that refuses blocking waits (a
// scene script's), get and wait on a future that is not ready raise an error instead of waiting.

#include "binding/runtime/blocking_waits.h"
#include "binding/runtime/class_declaration.h"
#include "engine/foundation/future.h"

#include <algorithm>
#include <cstdint>

namespace vx::binding {

template <class T> struct FutureMembers {
	using F = future<T>;

	static F *MakeEmpty() { return new F(nullptr); }
	static bool Valid(const F &handle) { return handle.valid(); }
	static bool IsReady(const F &handle) { return handle.is_ready(); }
	static void Wait(F &handle, lua_State *L) {
		if (!handle.valid())
			return;
		if (!handle.is_ready() && RefusesBlockingWaits(L))
			RaiseRefusedWait(L, "wait");
		handle.wait();
	}
	// The engine counts steps as a signed number, where a negative one would wait without end.
	static future_status WaitFor(F &handle, uint32_t steps) {
		if (!handle.valid())
			return future_timeout;
		return handle.wait_for(int32_t(std::min<uint32_t>(steps, INT32_MAX)));
	}
	static Pushed Get(F &handle, lua_State *L) {
		if (handle.valid() && !handle.is_ready() && RefusesBlockingWaits(L))
			RaiseRefusedWait(L, "get");
		if constexpr (std::is_void_v<T>) {
			Wait(handle, L);
			return {0};
		} else {
			if (!handle.valid()) {
				lua_pushnil(L);
				return {1};
			}
			return {Result<T>::Push(L, handle.get(), Ownership::Auto)};
		}
	}

	using Members = Family<Constructors<Form<&MakeEmpty>>,
	                       Method<"valid", &Valid>,
	                       Method<"is_ready", &IsReady>,
	                       Method<"get", &Get>,
	                       Method<"wait", &Wait>,
	                       Method<"wait_for", &WaitFor, Spell<1, "uint">>>;
};

template <class T> using FutureClass = Class<future<T>, typename FutureMembers<T>::Members>;

} // namespace vx::binding
