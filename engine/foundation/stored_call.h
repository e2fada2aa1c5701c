#pragma once

#include "engine/foundation/future.h"
#include "engine/foundation/shared_object.h"
#include "engine/foundation/string.h"

#include <tuple>
#include <type_traits>
#include <utility>

namespace vx {

// One function call captured with copies of its arguments, run once later (on a worker or from a
// call queue), completing its future.
class stored_call : public shared_object {
public:
	// Performs the call and completes the future.
	virtual void Run() = 0;
	// Address of the call's future (a vx::future of the result type).
	virtual void *GetState() = 0;
};

template <class R> class stored_call_rval : public stored_call {
public:
	void *GetState() override { return &future; }

	vx::future<R> future;
};

// How an argument of parameter type P is kept until the call runs: a pointer to a shared object
// as a shared_ptr (one reference while the call lives), a C text as a string copy, a reference as
// a value of the referred type, anything else as a copy of itself.
template <class P, class = void> struct stored_arg { using type = std::remove_cv_t<std::remove_reference_t<P>>; };
template <class T> struct stored_arg<T *, std::enable_if_t<std::is_base_of_v<shared_object, std::remove_cv_t<T>>>> {
	using type = shared_ptr<T>;
};
template <> struct stored_arg<const char *> { using type = string; };
template <class P> using stored_arg_t = typename stored_arg<P>::type;

template <class... T> struct type_list {};

namespace detail {

// Turns a stored argument back into the parameter the function takes.
template <class P, class S> decltype(auto) pass_stored(S &stored) {
	if constexpr (std::is_pointer_v<P> && !std::is_same_v<S, std::remove_cv_t<P>> && requires { stored.get(); })
		return static_cast<P>(stored.get());
	else if constexpr (std::is_same_v<S, string> && std::is_same_v<std::decay_t<P>, const char *>)
		return stored.text();
	else
		return (stored);
}

// Runs the invocation, writes its result into the future (outside the state's lock) and completes it.
template <class R, class F> void complete_with(vx::future<R> &result, F invoke) {
	auto *state = result.get_state();
	if constexpr (std::is_void_v<R>)
		invoke();
	else
		state->value = invoke();
	state->complete();
}

} // namespace detail

template <class R, class Target, class Method, class Params, class Stored> class basic_member_call;

template <class R, class Target, class Method, class... P, class... S>
class basic_member_call<R, Target, Method, type_list<P...>, type_list<S...>> : public stored_call_rval<R> {
public:
	basic_member_call(Target instance, Method method, S... arguments)
	    : instance(std::move(instance)), method(method), arguments(std::move(arguments)...) {}

	void Run() override {
		detail::complete_with(this->future, [this] { return invoke(std::index_sequence_for<S...>{}); });
	}

	Target instance;
	Method method;
	std::tuple<S...> arguments;

private:
	template <size_t... I> R invoke(std::index_sequence<I...>) {
		return ((*instance).*method)(detail::pass_stored<P>(std::get<I>(arguments))...);
	}
};

template <class R, class Params, class Stored> class basic_static_call;

template <class R, class... P, class... S>
class basic_static_call<R, type_list<P...>, type_list<S...>> : public stored_call_rval<R> {
public:
	using function_type = R (*)(P...);

	basic_static_call(function_type function, S... arguments)
	    : function(function), arguments(std::move(arguments)...) {}

	void Run() override {
		detail::complete_with(this->future, [this] { return invoke(std::index_sequence_for<S...>{}); });
	}

	function_type function;
	std::tuple<S...> arguments;

private:
	template <size_t... I> R invoke(std::index_sequence<I...>) {
		return function(detail::pass_stored<P>(std::get<I>(arguments))...);
	}
};

// The forms by arity: result R, target class C, parameter types P1..PN, storage types S1..SN.
// The target is a plain pointer (the call holds no reference to it), except for the
// shared-instance forms, which keep it alive until the call is destroyed.
template <class R, class C> using member_call0 = basic_member_call<R, C *, R (C::*)(), type_list<>, type_list<>>;
template <class R, class C, class P1, class S1 = stored_arg_t<P1>>
using member_call1 = basic_member_call<R, C *, R (C::*)(P1), type_list<P1>, type_list<S1>>;
template <class R, class C, class P1, class P2, class S1 = stored_arg_t<P1>, class S2 = stored_arg_t<P2>>
using member_call2 = basic_member_call<R, C *, R (C::*)(P1, P2), type_list<P1, P2>, type_list<S1, S2>>;
template <class R, class C, class P1, class P2, class P3, class S1 = stored_arg_t<P1>, class S2 = stored_arg_t<P2>,
          class S3 = stored_arg_t<P3>>
using member_call3 = basic_member_call<R, C *, R (C::*)(P1, P2, P3), type_list<P1, P2, P3>, type_list<S1, S2, S3>>;
template <class R, class C, class P1, class P2, class P3, class P4, class S1 = stored_arg_t<P1>,
          class S2 = stored_arg_t<P2>, class S3 = stored_arg_t<P3>, class S4 = stored_arg_t<P4>>
using member_call4 =
    basic_member_call<R, C *, R (C::*)(P1, P2, P3, P4), type_list<P1, P2, P3, P4>, type_list<S1, S2, S3, S4>>;
template <class R, class C, class P1, class P2, class P3, class P4, class P5, class S1 = stored_arg_t<P1>,
          class S2 = stored_arg_t<P2>, class S3 = stored_arg_t<P3>, class S4 = stored_arg_t<P4>,
          class S5 = stored_arg_t<P5>>
using member_call5 = basic_member_call<R, C *, R (C::*)(P1, P2, P3, P4, P5), type_list<P1, P2, P3, P4, P5>,
                                       type_list<S1, S2, S3, S4, S5>>;
template <class R, class C, class P1, class P2, class P3, class P4, class P5, class P6, class S1 = stored_arg_t<P1>,
          class S2 = stored_arg_t<P2>, class S3 = stored_arg_t<P3>, class S4 = stored_arg_t<P4>,
          class S5 = stored_arg_t<P5>, class S6 = stored_arg_t<P6>>
using member_call6 = basic_member_call<R, C *, R (C::*)(P1, P2, P3, P4, P5, P6), type_list<P1, P2, P3, P4, P5, P6>,
                                       type_list<S1, S2, S3, S4, S5, S6>>;
template <class R, class C, class P1, class P2, class P3, class P4, class P5, class P6, class P7, class P8, class P9,
          class S1 = stored_arg_t<P1>, class S2 = stored_arg_t<P2>, class S3 = stored_arg_t<P3>,
          class S4 = stored_arg_t<P4>, class S5 = stored_arg_t<P5>, class S6 = stored_arg_t<P6>,
          class S7 = stored_arg_t<P7>, class S8 = stored_arg_t<P8>, class S9 = stored_arg_t<P9>>
using member_call9 =
    basic_member_call<R, C *, R (C::*)(P1, P2, P3, P4, P5, P6, P7, P8, P9),
                      type_list<P1, P2, P3, P4, P5, P6, P7, P8, P9>, type_list<S1, S2, S3, S4, S5, S6, S7, S8, S9>>;

template <class R, class C>
using const_member_call0 = basic_member_call<R, const C *, R (C::*)() const, type_list<>, type_list<>>;
template <class R, class C, class P1, class S1 = stored_arg_t<P1>>
using const_member_call1 = basic_member_call<R, const C *, R (C::*)(P1) const, type_list<P1>, type_list<S1>>;

template <class R, class C>
using shared_instance_member_call0 = basic_member_call<R, shared_ptr<C>, R (C::*)(), type_list<>, type_list<>>;
template <class R, class C, class P1, class S1 = stored_arg_t<P1>>
using shared_instance_member_call1 = basic_member_call<R, shared_ptr<C>, R (C::*)(P1), type_list<P1>, type_list<S1>>;

template <class R, class P1, class S1 = stored_arg_t<P1>>
using static_call1 = basic_static_call<R, type_list<P1>, type_list<S1>>;
template <class R, class P1, class P2, class S1 = stored_arg_t<P1>, class S2 = stored_arg_t<P2>>
using static_call2 = basic_static_call<R, type_list<P1, P2>, type_list<S1, S2>>;
template <class R, class P1, class P2, class P3, class S1 = stored_arg_t<P1>, class S2 = stored_arg_t<P2>,
          class S3 = stored_arg_t<P3>>
using static_call3 = basic_static_call<R, type_list<P1, P2, P3>, type_list<S1, S2, S3>>;
template <class R, class P1, class P2, class P3, class P4, class S1 = stored_arg_t<P1>, class S2 = stored_arg_t<P2>,
          class S3 = stored_arg_t<P3>, class S4 = stored_arg_t<P4>>
using static_call4 = basic_static_call<R, type_list<P1, P2, P3, P4>, type_list<S1, S2, S3, S4>>;
template <class R, class P1, class P2, class P3, class P4, class P5, class P6, class P7, class S1 = stored_arg_t<P1>,
          class S2 = stored_arg_t<P2>, class S3 = stored_arg_t<P3>, class S4 = stored_arg_t<P4>,
          class S5 = stored_arg_t<P5>, class S6 = stored_arg_t<P6>, class S7 = stored_arg_t<P7>>
using static_call7 = basic_static_call<R, type_list<P1, P2, P3, P4, P5, P6, P7>, type_list<S1, S2, S3, S4, S5, S6, S7>>;

} // namespace vx
