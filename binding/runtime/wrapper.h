#pragma once

// Declaring wrappers. One constexpr descriptor per function, method, operator, constructor,
// attribute or variable; Wrap<descriptor> is the lua_CFunction built from it.
//
//   inline constexpr vb::Fn foo_scale{"vx::Foo::Scale", "Foo_Scale", &vx::Foo::Scale,
//                                     "vx::Foo *", "float"};
//   ... {"Scale", vb::Wrap<foo_scale>} ...
//
// A descriptor holds the texts its errors show: the engine's qualified name (count and kind
// errors), the Lua symbol (conversion errors) and one type text per parameter as the engine
// interface writes it ("float", "vx::Foo const &", "char const *"); for a method the object
// comes first. A parameter written `vb::out` takes no Lua argument: it is pushed as a further
// result after the call. A parameter of type lua_State* takes no text and receives the state.
//
// The wrapper checks, in this order: the argument count, the kind of every argument, the
// conversion of every object, then reads the values; the engine is called only when all passed.

#include "binding/runtime/argument_facts.h"
#include "binding/runtime/errors.h"
#include "binding/runtime/overload.h"
#include "binding/runtime/parameters.h"
#include "binding/runtime/results.h"
#include "binding/runtime/stack_guard.h"

#include <array>
#include <cstddef>
#include <tuple>
#include <type_traits>
#include <utility>

namespace vx::binding {

struct OutTag {};
inline constexpr OutTag out{};

struct ArgText {
	const char *text = nullptr;
	bool is_out = false;
	bool listed = true; // named in the prototype
	constexpr ArgText() = default;
	constexpr ArgText(const char *type_text) : text(type_text) {}
	constexpr ArgText(OutTag) : is_out(true), listed(false) {}
	// An output the prototype still lists under this text.
	constexpr ArgText(OutTag, const char *type_text) : text(type_text), is_out(true) {}
};

template <class F, std::size_t N> struct Fn {
	const char *name;
	const char *symbol;
	F function;
	std::array<ArgText, N> args;
	Ownership ownership = Ownership::Auto;
	const char *suffix = ""; // appended to the symbol in conversion errors ("_get", "_set")

	template <class... T>
	constexpr Fn(const char *qualified_name, const char *lua_symbol, F body, T... texts)
	    : name(qualified_name), symbol(lua_symbol), function(body), args{ArgText(texts)...} {}

	constexpr Fn(const char *qualified_name, const char *lua_symbol, F body, const std::array<ArgText, N> &texts,
	             Ownership rule)
	    : name(qualified_name), symbol(lua_symbol), function(body), args(texts), ownership(rule) {}

	constexpr Fn owned() const { return With(Ownership::Owned); }
	constexpr Fn unowned() const { return With(Ownership::Unowned); }
	constexpr Fn with_suffix(const char *text) const {
		Fn copy = *this;
		copy.suffix = text;
		return copy;
	}

private:
	constexpr Fn With(Ownership rule) const {
		Fn copy = *this;
		copy.ownership = rule;
		return copy;
	}
};
template <class F, class... T> Fn(const char *, const char *, F, T...) -> Fn<F, sizeof...(T)>;

// Result and parameter types of free functions, member functions (the object first) and
// captureless lambdas.
template <class F> struct LambdaSignature;
template <class R, class C, class... A> struct LambdaSignature<R (C::*)(A...) const> {
	using result = R;
	using params = std::tuple<A...>;
};
template <class F> struct Signature : LambdaSignature<decltype(&F::operator())> {};
template <class R, class... A> struct Signature<R (*)(A...)> {
	using result = R;
	using params = std::tuple<A...>;
};
template <class R, class... A> struct Signature<R (*)(A...) noexcept> : Signature<R (*)(A...)> {};
template <class R, class C, class... A> struct Signature<R (C::*)(A...)> {
	using result = R;
	using params = std::tuple<C &, A...>;
};
template <class R, class C, class... A> struct Signature<R (C::*)(A...) const> {
	using result = R;
	using params = std::tuple<const C &, A...>;
};
template <class R, class C, class... A> struct Signature<R (C::*)(A...) noexcept> : Signature<R (C::*)(A...)> {};
template <class R, class C, class... A>
struct Signature<R (C::*)(A...) const noexcept> : Signature<R (C::*)(A...) const> {};

// Calls a function, lambda or member function (the object first) as std::invoke does, without
// the weight of <functional> in every binding source.
template <class F, class Object, class... A>
requires std::is_member_function_pointer_v<std::remove_cvref_t<F>>
constexpr decltype(auto) Invoke(F member, Object &&object, A &&...args) {
	return (std::forward<Object>(object).*member)(std::forward<A>(args)...);
}
template <class F, class... A>
requires(!std::is_member_function_pointer_v<std::remove_cvref_t<F>>) constexpr decltype(auto)
    Invoke(F &&function, A &&...args) {
	return std::forward<F>(function)(std::forward<A>(args)...);
}

// Lua arguments a form may take that overload tests can tell apart.
inline constexpr int kMaxLuaArgs = 16;

template <const auto &D> struct Wrapper {
	using Sig = Signature<std::remove_cvref_t<decltype(D.function)>>;
	using R = typename Sig::result;
	using Params = typename Sig::params;
	static constexpr std::size_t arity = std::tuple_size_v<Params>;
	template <std::size_t I> using P = std::tuple_element_t<I, Params>;
	template <std::size_t I> static constexpr bool is_state = std::is_same_v<P<I>, lua_State *>;

	template <std::size_t... I> static constexpr auto TextIndices(std::index_sequence<I...>) {
		std::array<int, arity> indices{};
		int next = 0;
		((indices[I] = is_state<I> ? -1 : next++), ...);
		return indices;
	}
	static constexpr auto text_index = TextIndices(std::make_index_sequence<arity>{});

	template <std::size_t I> static constexpr bool IsOut() {
		if constexpr (is_state<I>)
			return false;
		else
			return D.args[text_index[I]].is_out;
	}
	template <std::size_t I> using Reader = std::conditional_t<IsOut<I>(), OutParam<P<I>>, Param<P<I>>>;

	template <std::size_t... I> static constexpr auto LuaIndices(std::index_sequence<I...>) {
		std::array<int, arity + 1> indices{};
		int next = 1;
		((indices[I] = next, next += Reader<I>::slots), ...);
		indices[arity] = next - 1; // the number of Lua arguments
		return indices;
	}
	static constexpr auto lua_index = LuaIndices(std::make_index_sequence<arity>{});
	static constexpr int lua_count = lua_index[arity];

	template <std::size_t... I> static constexpr int TextCount(std::index_sequence<I...>) {
		return (0 + ... + (is_state<I> ? 0 : 1));
	}
	static_assert(TextCount(std::make_index_sequence<arity>{}) == std::tuple_size_v<decltype(D.args)>,
	              "one type text per parameter (the object of a method included, the state excluded)");

	// The test telling this form's argument at each Lua position apart from another form's.
	template <std::size_t I> static constexpr ArgTest KindTest() {
		using T = P<I>;
		using B = Bare<T>;
		if constexpr (std::is_pointer_v<T> && BoundClass<std::remove_pointer_t<T>>)
			return {ArgTestKind::ConvertsOrNil, lua_index[I], TypeOf<std::remove_cv_t<std::remove_pointer_t<T>>>()};
		else if constexpr (!std::is_pointer_v<T> && BoundClass<B> && !std::is_same_v<B, vx::string>)
			return {ArgTestKind::Converts, lua_index[I], TypeOf<B>()};
		else if constexpr (std::is_same_v<B, bool>)
			return {ArgTestKind::Boolean, lua_index[I]};
		else if constexpr (std::is_arithmetic_v<B> || std::is_enum_v<B>)
			return {ArgTestKind::Number, lua_index[I]};
		else if constexpr (std::is_same_v<B, const char *> || std::is_same_v<B, char *> ||
		                   std::is_same_v<B, vx::string>)
			return {ArgTestKind::String, lua_index[I]};
		else
			return {ArgTestKind::None, lua_index[I]};
	}
	template <std::size_t... I> static constexpr auto KindTests(std::index_sequence<I...>) {
		std::array<ArgTest, kMaxLuaArgs> tests{};
		(((Reader<I>::slots == 1 && lua_index[I] <= kMaxLuaArgs) ? (void)(tests[lua_index[I] - 1] = KindTest<I>())
		                                                         : void()),
		 ...);
		return tests;
	}
	static constexpr std::array<ArgTest, kMaxLuaArgs> kind_tests = KindTests(std::make_index_sequence<arity>{});

	// Readers of objects that can take a box an overload dispatcher already found.
	template <std::size_t I>
	static constexpr bool takes_found = requires(lua_State *L, typename Reader<I>::Storage &s, UserdataBox *box) {
		Reader<I>::ConvertFound(L, 1, s, box);
		Reader<I>::ConvertIn(L, 1, s, nullptr);
	};

	// With two or more object parameters the caller's class metatable is read once and compared by
	// address; with one, comparing with the upvalue directly costs less.
	template <std::size_t... I> static constexpr int ObjectCount(std::index_sequence<I...>) {
		return (0 + ... + (takes_found<I> ? 1 : 0));
	}
	static constexpr bool read_caller_once = ObjectCount(std::make_index_sequence<arity>{}) >= 2;

	// The caller's class metatable, read when the first object argument needs it.
	struct Caller {
		const void *metatable = nullptr;
		bool read = false;
		const void *Get(lua_State *L) {
			if (!read) {
				metatable = CallerClassMetatable(L);
				read = true;
			}
			return metatable;
		}
	};

	// A known box passes its kind test (it is a userdata).
	template <std::size_t I, class S, class Facts> static void CheckKind(lua_State *L, S &storage, const Facts &facts) {
		if constexpr (Reader<I>::slots > 0) {
			if constexpr (takes_found<I>)
				if (facts.KnownBox(lua_index[I]))
					return;
			if (!Reader<I>::Kind(L, lua_index[I], storage))
				RaiseKindError(L, D.name, lua_index[I], D.args[text_index[I]].text);
		}
	}

	template <std::size_t I, class S, class Facts>
	static bool ConvertOne(lua_State *L, S &storage, const Facts &facts, Caller &caller) {
		if constexpr (takes_found<I>) {
			if (UserdataBox *box = facts.KnownBox(lua_index[I]))
				return Reader<I>::ConvertFound(L, lua_index[I], storage, box);
			if constexpr (read_caller_once)
				return Reader<I>::ConvertIn(L, lua_index[I], storage, caller.Get(L));
			else
				return Reader<I>::Convert(L, lua_index[I], storage);
		} else {
			return Reader<I>::Convert(L, lua_index[I], storage);
		}
	}

	template <std::size_t I, class S, class Facts>
	static void Convert(lua_State *L, S &storage, const Facts &facts, Caller &caller) {
		if constexpr (Reader<I>::slots > 0) {
			if (!ConvertOne<I>(L, storage, facts, caller)) {
				if constexpr (Reader<I>::untyped)
					RaiseUntypedPointerError(L, D.symbol, lua_index[I]);
				else
					RaiseConversionError(L, D.symbol, D.suffix, lua_index[I], Reader<I>::Wanted());
			}
		}
	}

	template <std::size_t I, class S> static int PushOut(lua_State *L, S &storage) {
		if constexpr (IsOut<I>())
			return Result<typename Reader<I>::Storage>::Push(L, storage, Ownership::Auto);
		else
			return 0;
	}

	template <class Facts, std::size_t... I>
	static int Call(lua_State *L, const Facts &facts, std::index_sequence<I...>) {
		int count = lua_gettop(L);
		if (count != lua_count)
			RaiseCountError(L, D.name, lua_count, lua_count, count);
		std::tuple<typename Reader<I>::Storage...> storage{};
		(CheckKind<I>(L, std::get<I>(storage), facts), ...);
		Caller caller;
		(Convert<I>(L, std::get<I>(storage), facts, caller), ...);
		(Reader<I>::Read(L, lua_index[I], std::get<I>(storage)), ...);
		int results = 0;
		if constexpr (std::is_void_v<R>) {
			Invoke(D.function, Reader<I>::Get(std::get<I>(storage))...);
		} else {
			decltype(auto) value = Invoke(D.function, Reader<I>::Get(std::get<I>(storage))...);
			results = Result<R>::Push(L, std::forward<R>(value), D.ownership);
		}
		return (results + ... + PushOut<I>(L, std::get<I>(storage)));
	}

	// The call, given what an overload dispatcher learnt of the arguments (ArgumentFacts): the
	// boxes it found are taken as found instead of being looked up again. The checks, their order
	// and their errors are the same as without.
	template <class Facts> static int Known(lua_State *L, const Facts &facts) {
#ifdef NDEBUG
		return Call(L, facts, std::make_index_sequence<arity>{});
#else
		int arguments = lua_gettop(L);
		int results = Call(L, facts, std::make_index_sequence<arity>{});
		CheckStackBalance(L, arguments, results, D.name);
		return results;
#endif
	}

	static int Function(lua_State *L) { return Known(L, NoArgumentFacts{}); }
};

template <const auto &D> int Wrap(lua_State *L) { return Wrapper<D>::Function(L); }

// Constructors: the new object is owned by its box (a shared object gets one reference); a plain
// value is made on the stack and handed over as Constructed, so that its box may hold it inline.
//   inline constexpr auto new_Foo = vb::ConstructorFn<vx::Foo, float>("vx::Foo::Foo", "new_Foo", "float");
// (Classes declared with class_declaration.h derive all of this from vb::Constructor<float>.)
template <class T, class... A> auto Construct(A... args) {
	if constexpr (InlineValue<T>)
		return Constructed<T>{T(std::forward<A>(args)...)};
	else
		return new T(std::forward<A>(args)...);
}

template <class T, class... A, class... Texts>
constexpr auto ConstructorFn(const char *name, const char *symbol, Texts... texts) {
	return Fn<decltype(&Construct<T, A...>), sizeof...(Texts)>(name, symbol, &Construct<T, A...>, texts...).owned();
}

// Attributes: a data member read and written through its object. Reading a member of a bound
// class gives an unowned box pointing into the object.
//   inline constexpr vb::Member foo_x{"vx::Foo::x", "Foo_x", &vx::Foo::x, "vx::Foo *", "float"};
//   ... {"x", vb::Getter<foo_x>, vb::Setter<foo_x>} ...
template <class M> struct Member {
	const char *name;
	const char *symbol;
	M pointer;
	const char *object_text;
	const char *value_text;
};

template <class M> struct MemberTraits;
template <class C, class V> struct MemberTraits<V C::*> {
	using Class = C;
	using Value = V;
};

// Reading takes a const object, so constants can be read. A member of a bound class reads as a
// reference into its object, which the new box keeps alive and whose immutability it shares.
template <class C, class V, auto Pointer> constexpr auto MemberRead() {
	if constexpr (BoundClass<V>)
		return [](lua_State *L, const C &self) {
			PushMemberReference(L, const_cast<V *>(&(self.*Pointer)), TypeOf<V>(), 1);
			return Pushed{1};
		};
	else if constexpr (std::is_scalar_v<V>)
		return [](const C &self) -> V { return self.*Pointer; };
	else
		return [](const C &self) -> const V & { return self.*Pointer; };
}
template <const auto &D> struct MemberGetter {
	using C = typename MemberTraits<std::remove_cvref_t<decltype(D.pointer)>>::Class;
	using V = typename MemberTraits<std::remove_cvref_t<decltype(D.pointer)>>::Value;
	static constexpr auto fn = Fn{D.name, D.symbol, MemberRead<C, V, D.pointer>(), D.object_text}.with_suffix("_get");
};
template <const auto &D> struct MemberSetter {
	using C = typename MemberTraits<std::remove_cvref_t<decltype(D.pointer)>>::Class;
	using V = typename MemberTraits<std::remove_cvref_t<decltype(D.pointer)>>::Value;
	static constexpr auto fn =
	    Fn{D.name, D.symbol, [](C &self, const V &value) { self.*(D.pointer) = value; }, D.object_text, D.value_text}
	        .with_suffix("_set");
};
template <const auto &D> int Getter(lua_State *L) { return Wrap<MemberGetter<D>::fn>(L); }
template <const auto &D> int Setter(lua_State *L) { return Wrap<MemberSetter<D>::fn>(L); }

// Variables of a namespace or of a class's static part. A variable of a bound class reads as an
// unowned box of the engine's own object. Read-only variables use SetImmutable as their setter.
//   inline constexpr vb::Variable pi_var{"vx::Pi", "Pi", &vx::Pi, "float"};
//   ... {"Pi", vb::VariableGetter<pi_var>, vb::SetImmutable} ...
template <class V> struct Variable {
	const char *name;
	const char *symbol;
	V *address;
	const char *text;
};

template <const auto &D> struct VariableRead {
	using V = std::remove_pointer_t<std::remove_cvref_t<decltype(D.address)>>;
	static constexpr auto fn = Fn{D.name, D.symbol, []() -> V & { return *D.address; }}.unowned().with_suffix("_get");
};
template <const auto &D> struct VariableWrite {
	using V = std::remove_pointer_t<std::remove_cvref_t<decltype(D.address)>>;
	static constexpr auto fn =
	    Fn{D.name, D.symbol, [](const V &value) { *D.address = value; }, D.text}.with_suffix("_set");
};
template <const auto &D> int VariableGetter(lua_State *L) { return Wrap<VariableRead<D>::fn>(L); }
template <const auto &D> int VariableSetter(lua_State *L) { return Wrap<VariableWrite<D>::fn>(L); }

} // namespace vx::binding
