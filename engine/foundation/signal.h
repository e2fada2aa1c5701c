#pragma once

#include "engine/foundation/critical_section.h"
#include "engine/foundation/shared_object.h"
#include "engine/foundation/vector.h"

#include <cstdint>
#include <mutex>
#include <type_traits>

// Thread-safe multicast callbacks. Emission works on a copy of the listener list, so listeners
// run without the signal's lock and may connect, disconnect or emit from inside a call.
namespace vx {

template <class R, class... A> class signal_base {
public:
	using function_type = R (*)(A...);

	class IListener : public shared_object {
	public:
		virtual R Invoke(A... args) = 0;
		virtual int32_t GetTag() const = 0;
		virtual bool IsSameInstance(const void *instance) const = 0;
		virtual bool IsSameFunction(function_type function) const = 0;
	};

	class FunctionListener : public IListener {
	public:
		explicit FunctionListener(function_type function) : function(function) {}
		R Invoke(A... args) override { return function(args...); }
		int32_t GetTag() const override { return 0; }
		bool IsSameInstance(const void *) const override { return false; }
		bool IsSameFunction(function_type other) const override { return function == other; }

		function_type function;
	};

	// Holds no reference to its instance: the instance disconnects itself before it dies.
	template <class C> class MemberListener : public IListener {
	public:
		using method_type = R (C::*)(A...);
		MemberListener(C *instance, method_type method) : instance(instance), method(method) {}
		R Invoke(A... args) override { return (instance->*method)(args...); }
		int32_t GetTag() const override { return 0; }
		bool IsSameInstance(const void *other) const override { return instance == other; }
		bool IsSameFunction(function_type) const override { return false; }

		C *instance;
		method_type method;
	};

	signal_base() = default;
	signal_base(const signal_base &) = delete;
	signal_base &operator=(const signal_base &) = delete;

	// The same target may be connected several times; each connection is called once per emission.
	void Connect(function_type function) { Add(new FunctionListener(function)); }
	template <class C> void Connect(C *instance, R (C::*method)(A...)) { Add(new MemberListener<C>(instance, method)); }

	// Removes every function listener of that function and tag.
	void Disconnect(function_type function, int32_t tag = 0) {
		RemoveIf([&](IListener *l) { return l->GetTag() == tag && l->IsSameFunction(function); });
	}
	// Removes every member listener bound to that instance with that tag.
	void DisconnectInstance(const void *instance, int32_t tag = 0) {
		RemoveIf([&](IListener *l) { return l->GetTag() == tag && l->IsSameInstance(instance); });
	}
	void DisconnectAll() {
		std::lock_guard<critical_section> guard(lock);
		listeners.clear(true);
	}
	uint32_t GetListenerCount() const {
		std::lock_guard<critical_section> guard(lock);
		return listeners.size();
	}

	// Calls every listener connected when the emission starts, in connection order. A bool signal
	// answers whether any listener claimed the event; every listener is called regardless.
	R Emit(A... args) {
		shared_vector<IListener *> copy;
		{
			std::lock_guard<critical_section> guard(lock);
			copy.reserve(listeners.capacity());
			for (uint32_t i = 0; i < listeners.size(); ++i)
				copy.push_back(listeners[i]);
		}
		if constexpr (std::is_void_v<R>) {
			for (uint32_t i = 0; i < copy.size(); ++i)
				copy[i]->Invoke(args...);
		} else {
			bool claimed = false;
			for (uint32_t i = 0; i < copy.size(); ++i)
				if (copy[i]->Invoke(args...))
					claimed = true;
			return claimed;
		}
	}

	// Held only to copy or change the list, never while a listener runs.
	mutable critical_section lock;
	shared_vector<IListener *> listeners;

private:
	void Add(IListener *listener) {
		std::lock_guard<critical_section> guard(lock);
		listeners.push_back(listener);
	}
	template <class Match> void RemoveIf(Match match) {
		std::lock_guard<critical_section> guard(lock);
		for (uint32_t i = 0; i < listeners.size();) {
			if (match(listeners[i]))
				listeners.erase(i); // halves the block once it is mostly empty
			else
				++i;
		}
	}
};

template <class R = void> class Signal0 : public signal_base<R> {};
template <class A1, class R = void> class Signal1 : public signal_base<R, A1> {};
template <class A1, class A2, class R = void> class Signal2 : public signal_base<R, A1, A2> {};
template <class A1, class A2, class A3, class R = void> class Signal3 : public signal_base<R, A1, A2, A3> {};
template <class A1, class A2, class A3, class A4, class R = void>
class Signal4 : public signal_base<R, A1, A2, A3, A4> {};
template <class A1, class A2, class A3, class A4, class A5, class R = void>
class Signal5 : public signal_base<R, A1, A2, A3, A4, A5> {};

} // namespace vx
