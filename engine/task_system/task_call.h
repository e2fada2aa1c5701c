/*
 * Packs a function with its arguments so that a task can make the call later. The arguments are
 * moved into a tuple when the task is built; Run makes an index for each element, and invoke
 * passes the elements on, each paired with its parameter type. Keeping parameter and storage types
 * in separate lists lets a parameter be stored as another type. The aliases at the end build both
 * lists by arity.
 */
#pragma once

#include "engine/foundation/stored_call.h"
#include "engine/task_system/task.h"

#include <tuple>
#include <utility>

namespace vx {

// Runs one stored call as a task; the task owns the call and deletes it with itself.
class stored_call_task : public task {
public:
	// The inherited operator new is noexcept, so a new expression that finds no memory gives null
	// without running this constructor, and the call still belongs to the caller.
	explicit stored_call_task(stored_call *call) : call(call) {}
	~stored_call_task() override { delete call; }
	void Run() override { call->Run(); }

private:
	stored_call *call;
};

// Calls captured like stored calls that are tasks themselves: no future, the result is dropped.
template <class Target, class Method, class Params, class Stored> class basic_task_member_call;

// Each pack sits in its own type_list so that both can be deduced; they must have the same length,
// since invoke expands them together.
template <class Target, class Method, class... P, class... S>
class basic_task_member_call<Target, Method, type_list<P...>, type_list<S...>> : public task {
public:
	// S is fixed by the class rather than deduced here, which is why name can follow the pack and
	// keep its default.
	basic_task_member_call(Target instance, Method method, S... arguments, const char *name = "Unnamed")
	    : task(name), instance(instance), method(method), arguments(std::move(arguments)...) {}

	void Run() override { invoke(std::index_sequence_for<S...>{}); }

	// In the forms below this is a plain C *: the task does not keep the object alive, so it must
	// last until Run is over.
	Target instance;
	Method method;
	std::tuple<S...> arguments;

private:
	template <size_t... I> void invoke(std::index_sequence<I...>) {
		(instance->*method)(detail::pass_stored<P>(std::get<I>(arguments))...);
	}
};

template <class R, class Params, class Stored> class basic_task_static_call;

template <class R, class... P, class... S>
class basic_task_static_call<R, type_list<P...>, type_list<S...>> : public task {
public:
	using function_type = R (*)(P...);

	basic_task_static_call(function_type function, S... arguments, const char *name = "Unnamed")
	    : task(name), function(function), arguments(std::move(arguments)...) {}

	void Run() override { invoke(std::index_sequence_for<S...>{}); }

	function_type function;
	std::tuple<S...> arguments;

private:
	template <size_t... I> void invoke(std::index_sequence<I...>) {
		function(detail::pass_stored<P>(std::get<I>(arguments))...);
	}
};

// The forms by arity: result R (dropped), target class C, parameter types, storage types.
template <class R, class C> using task_member_call0 = basic_task_member_call<C *, R (C::*)(), type_list<>, type_list<>>;
// S1 comes last with a default, so naming R, C and P1 is enough, and a caller can still choose
// another storage type.
template <class R, class C, class P1, class S1 = stored_arg_t<P1>>
using task_member_call1 = basic_task_member_call<C *, R (C::*)(P1), type_list<P1>, type_list<S1>>;
template <class R, class C, class P1, class P2, class S1 = stored_arg_t<P1>, class S2 = stored_arg_t<P2>>
using task_member_call2 = basic_task_member_call<C *, R (C::*)(P1, P2), type_list<P1, P2>, type_list<S1, S2>>;
template <class R, class C, class P1, class P2, class P3, class S1 = stored_arg_t<P1>, class S2 = stored_arg_t<P2>,
          class S3 = stored_arg_t<P3>>
using task_member_call3 =
    basic_task_member_call<C *, R (C::*)(P1, P2, P3), type_list<P1, P2, P3>, type_list<S1, S2, S3>>;
template <class R, class C, class P1, class P2, class P3, class P4, class S1 = stored_arg_t<P1>,
          class S2 = stored_arg_t<P2>, class S3 = stored_arg_t<P3>, class S4 = stored_arg_t<P4>>
using task_member_call4 =
    basic_task_member_call<C *, R (C::*)(P1, P2, P3, P4), type_list<P1, P2, P3, P4>, type_list<S1, S2, S3, S4>>;

// For an arity without a form here, basic_task_static_call can be named directly with two lists of
// equal length.
template <class R, class P1, class S1 = stored_arg_t<P1>>
using task_static_call1 = basic_task_static_call<R, type_list<P1>, type_list<S1>>;
template <class R, class P1, class P2, class S1 = stored_arg_t<P1>, class S2 = stored_arg_t<P2>>
using task_static_call2 = basic_task_static_call<R, type_list<P1, P2>, type_list<S1, S2>>;
template <class R, class P1, class P2, class P3, class S1 = stored_arg_t<P1>, class S2 = stored_arg_t<P2>,
          class S3 = stored_arg_t<P3>>
using task_static_call3 = basic_task_static_call<R, type_list<P1, P2, P3>, type_list<S1, S2, S3>>;
template <class R, class P1, class P2, class P3, class P4, class S1 = stored_arg_t<P1>, class S2 = stored_arg_t<P2>,
          class S3 = stored_arg_t<P3>, class S4 = stored_arg_t<P4>>
using task_static_call4 = basic_task_static_call<R, type_list<P1, P2, P3, P4>, type_list<S1, S2, S3, S4>>;
template <class R, class P1, class P2, class P3, class P4, class P5, class S1 = stored_arg_t<P1>,
          class S2 = stored_arg_t<P2>, class S3 = stored_arg_t<P3>, class S4 = stored_arg_t<P4>,
          class S5 = stored_arg_t<P5>>
using task_static_call5 = basic_task_static_call<R, type_list<P1, P2, P3, P4, P5>, type_list<S1, S2, S3, S4, S5>>;
template <class R, class P1, class P2, class P3, class P4, class P5, class P6, class P7, class S1 = stored_arg_t<P1>,
          class S2 = stored_arg_t<P2>, class S3 = stored_arg_t<P3>, class S4 = stored_arg_t<P4>,
          class S5 = stored_arg_t<P5>, class S6 = stored_arg_t<P6>, class S7 = stored_arg_t<P7>>
using task_static_call7 =
    basic_task_static_call<R, type_list<P1, P2, P3, P4, P5, P6, P7>, type_list<S1, S2, S3, S4, S5, S6, S7>>;

} // namespace vx
