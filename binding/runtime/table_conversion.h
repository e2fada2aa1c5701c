#pragma once

// Engine lists to and from Lua tables. A wrapper whose engine function takes or returns a list
// (vx::array, vx::vector, vx::shared_vector, vx::array_list, vx::shared_array_list) needs nothing
// more than its type text: a list parameter reads a Lua table, a list result or out-parameter
// pushes a new table.
//   inline constexpr vb::Fn draw_lines{"vx::render::DrawLines", "DrawLines", &vx::render::DrawLines,
//       "vx::array< vx::Vector3 > const &", "vx::array< vx::Color > const &"};
//
// Elements, as they cross:
//   char, short, int, uchar, ushort, uint, float: numbers. Read without a check (lua_tointeger cut
//     to the element's width, lua_tonumber for float; anything else gives 0); any other number
//     type may be pushed too.
//   vx::string: strings. Read with lua_tolstring (a value that is not a string or number gives
//     the empty string).
//   value classes (value_types.h, or any bound copyable class): boxes converting to the class,
//     copied in; pushed as new copies owned by their box.
//   pointers to bound classes: boxes converting to the class or nil (a null pointer); pushed
//     with the result rules of any object (a shared object gets one reference held by its box,
//     the most derived class where PushType says so); a null entry leaves a hole in the table.
//
// Reading raises, without a position in front, "Expected a table of <element>, got <Lua type>"
// for a value that is not a table, and for a value or pointer element that does not convert
// "Table element <position> type is not <element> but <Lua type>". A fixed array is resized to
// the table's length (lua_objlen) and element i becomes entry i-1; other lists get room for that
// many and each element is appended (a shared list taking one reference per object). The
// destination may be partly filled when an error is raised.

#include "binding/runtime/float_elements.h"
#include "binding/runtime/parameters.h"
#include "binding/runtime/results.h"
#include "binding/runtime/value_conversion.h"
#include "engine/foundation/array.h"
#include "engine/foundation/array_list.h"
#include "engine/foundation/string.h"
#include "engine/foundation/vector.h"

#include <cstdint>
#include <lua.hpp>
#include <type_traits>

namespace vx::binding {

// The numbers a table may be read into, under the names their errors show.
template <class T> struct NumberName {};
template <> struct NumberName<char> { static constexpr const char *text = "char"; };
template <> struct NumberName<short> { static constexpr const char *text = "short"; };
template <> struct NumberName<int> { static constexpr const char *text = "int"; };
template <> struct NumberName<unsigned char> { static constexpr const char *text = "uchar"; };
template <> struct NumberName<unsigned short> { static constexpr const char *text = "ushort"; };
template <> struct NumberName<unsigned int> { static constexpr const char *text = "uint"; };
template <> struct NumberName<float> { static constexpr const char *text = "float"; };

template <class T>
concept TableNumber = requires {
	NumberName<T>::text;
};
template <class T>
concept PushedNumber = std::is_arithmetic_v<T> && !std::is_same_v<T, bool>;
template <class T>
concept ObjectPointer = std::is_pointer_v<T> && BoundClass<std::remove_pointer_t<T>>;

template <class T>
concept ReadableElement = TableNumber<T> || std::is_same_v<T, string> || ValueClass<T> || ObjectPointer<T>;
template <class T>
concept PushableElement = PushedNumber<T> || std::is_same_v<T, string> || ValueClass<T> || ObjectPointer<T>;

// The engine lists, their elements, and whether they have a fixed count.
template <class C> struct ListTraits { static constexpr bool is_list = false; };
template <class T> struct ListTraits<array<T>> {
	static constexpr bool is_list = true;
	static constexpr bool fixed = true;
	using Element = T;
};
template <class T> struct GrowingList {
	static constexpr bool is_list = true;
	static constexpr bool fixed = false;
	using Element = T;
};
template <class T, class A> struct ListTraits<vector<T, A>> : GrowingList<T> {};
template <class T, class A> struct ListTraits<shared_vector<T, A>> : GrowingList<T> {};
template <class T> struct ListTraits<array_list<T>> : GrowingList<T> {};
template <class T> struct ListTraits<shared_array_list<T>> : GrowingList<T> {};

template <class C>
concept ReadableList = ListTraits<C>::is_list && ReadableElement<typename ListTraits<C>::Element>;
template <class C>
concept PushableList = ListTraits<C>::is_list && PushableElement<typename ListTraits<C>::Element>;

// "vx::core::Node *|..." gives "Node": the first name, without namespace and pointer.
string ShortClassName(const char *display_name);

// The element as the table errors name it.
template <ReadableElement T> const char *ElementName() {
	if constexpr (TableNumber<T>)
		return NumberName<T>::text;
	else if constexpr (std::is_same_v<T, string>)
		return "string";
	else if constexpr (!std::is_pointer_v<T> && KnownValue<T>)
		return NamedValue<T>::element;
	else {
		using Class = std::remove_pointer_t<T>;
		static const string name = ShortClassName(Bound<std::remove_cv_t<Class>>::info.display_name);
		return name.text();
	}
}

// "Expected a table of %1, got %2" and "Table element %1 type is not %2 but %3", raised as the
// whole message.
[[noreturn]] void RaiseNotATable(lua_State *L, int idx, const char *element);
[[noreturn]] void RaiseWrongElement(lua_State *L, int position, const char *element, const char *type_name);
[[noreturn]] void RaiseOutOfMemory(lua_State *L);

// Converts the value on top of the stack; false when it does not convert.
template <ReadableElement T> bool ReadElement(lua_State *L, T &element) {
	if constexpr (std::is_floating_point_v<T>) {
		element = static_cast<T>(lua_tonumber(L, -1));
	} else if constexpr (TableNumber<T>) {
		element = static_cast<T>(lua_tointeger(L, -1));
	} else if constexpr (std::is_same_v<T, string>) {
		size_t length = 0;
		const char *text = lua_tolstring(L, -1, &length);
		if (text)
			element.assign(text, text + length);
		else
			element.clear();
	} else if constexpr (ObjectPointer<T>) {
		void *object = nullptr;
		if (!lua_isnil(L, -1) && !ConvertBox(L, -1, TypeOf<std::remove_pointer_t<T>>(), &object))
			return false;
		element = static_cast<T>(object);
	} else {
		return ReadValue(L, -1, element);
	}
	return true;
}

// Reads the table at idx into the list, or raises the errors above. Always true when it returns.
template <ReadableList C> bool ReadTable(lua_State *L, int idx, C &destination) {
	using T = typename ListTraits<C>::Element;
	if (idx < 0 && idx > LUA_REGISTRYINDEX)
		idx = lua_gettop(L) + idx + 1;
	if (!lua_istable(L, idx))
		RaiseNotATable(L, idx, ElementName<T>());
	const uint32_t count = static_cast<uint32_t>(lua_objlen(L, idx));
	if constexpr (ListTraits<C>::fixed) {
		if (!destination.resize(count))
			RaiseOutOfMemory(L);
		// Floats never fail to convert: read in one sweep.
		if constexpr (std::is_same_v<T, float>) {
			ReadFloatElements(L, idx, destination.data(), count);
			return true;
		}
	} else if (destination.capacity() - destination.size() < count) {
		destination.reserve(destination.size() + count);
	}
	for (uint32_t i = 0; i < count; ++i) {
		lua_rawgeti(L, idx, static_cast<int>(i + 1));
		bool converted;
		if constexpr (ListTraits<C>::fixed) {
			converted = ReadElement(L, destination[i]);
		} else {
			T element{};
			converted = ReadElement(L, element);
			if (converted)
				destination.push_back(element);
		}
		if (!converted)
			RaiseWrongElement(L, static_cast<int>(i + 1), ElementName<T>(), luaL_typename(L, -1));
		lua_pop(L, 1);
	}
	return true;
}

bool ReadTableColor(lua_State *L, int idx, array<Color> &destination);
bool ReadTableMatrix4(lua_State *L, int idx, array<Matrix4> &destination);
bool ReadTableMinMax(lua_State *L, int idx, array<MinMax> &destination);
bool ReadTableVector2(lua_State *L, int idx, array<Vector2> &destination);
bool ReadTableVector3(lua_State *L, int idx, array<Vector3> &destination);
bool ReadTableChar(lua_State *L, int idx, array<char> &destination);
bool ReadTableFloat(lua_State *L, int idx, array<float> &destination);
bool ReadTableInt(lua_State *L, int idx, array<int> &destination);
bool ReadTableShort(lua_State *L, int idx, array<short> &destination);
bool ReadTableUChar(lua_State *L, int idx, array<unsigned char> &destination);
bool ReadTableUInt(lua_State *L, int idx, array<unsigned int> &destination);
bool ReadTableUShort(lua_State *L, int idx, array<unsigned short> &destination);
bool ReadTableString(lua_State *L, int idx, vector<string> &destination);

template <PushableElement T> void PushElement(lua_State *L, const T &element) {
	if constexpr (PushedNumber<T>)
		lua_pushnumber(L, static_cast<lua_Number>(element));
	else if constexpr (std::is_same_v<T, string>)
		lua_pushlstring(L, element.text(), element.size());
	else if constexpr (ObjectPointer<T>)
		PushObject(L, element, Ownership::Auto);
	else
		PushValueCopy(L, element);
}

// Pushes a new table holding the list's elements at keys 1 to n, in list order.
template <PushableList C> void PushTable(lua_State *L, const C &list) {
	const uint32_t count = list.size();
	lua_createtable(L, static_cast<int>(count), 0);
	for (uint32_t i = 0; i < count; ++i) {
		PushElement(L, list[i]);
		lua_rawseti(L, -2, static_cast<int>(i + 1));
	}
}

// The same, under the names of their elements.
template <class C, class T>
concept ListOf = PushableList<C> && std::is_same_v<typename ListTraits<C>::Element, T>;
template <ListOf<Vector3> C> void PushTableVector3(lua_State *L, const C &list) { PushTable(L, list); }
template <ListOf<float> C> void PushTableFloat(lua_State *L, const C &list) { PushTable(L, list); }
template <ListOf<int> C> void PushTableInt(lua_State *L, const C &list) { PushTable(L, list); }
template <ListOf<short> C> void PushTableShort(lua_State *L, const C &list) { PushTable(L, list); }
template <ListOf<string> C> void PushTableString(lua_State *L, const C &list) { PushTable(L, list); }
template <ListOf<unsigned int> C> void PushTableUInt(lua_State *L, const C &list) { PushTable(L, list); }
template <ListOf<unsigned short> C> void PushTableUShort(lua_State *L, const C &list) { PushTable(L, list); }

// List arguments and results of wrappers. These patterns are more specialised than the class
// readers and pushers, so a list type bound as a class of its own still crosses as a table.
template <class C> struct TableParam : ReaderDefaults {
	using Storage = C;
	static bool Kind(lua_State *, int, Storage &) { return true; }
	static bool Convert(lua_State *L, int idx, Storage &s) { return ReadTable(L, idx, s); }
	static Storage &Get(Storage &s) { return s; }
};
template <template <class...> class List, class... A>
requires ReadableList<List<A...>>
struct Param<const List<A...> &> : TableParam<List<A...>> {
};
template <template <class...> class List, class... A>
requires ReadableList<List<A...>>
struct Param<List<A...> &> : TableParam<List<A...>> {
};
template <template <class...> class List, class... A>
requires ReadableList<List<A...>>
struct Param<List<A...>> : TableParam<List<A...>> {
};

template <class C> struct TableResult {
	static int Push(lua_State *L, const C &list, Ownership) {
		PushTable(L, list);
		return 1;
	}
};
template <template <class...> class List, class... A>
requires PushableList<List<A...>>
struct Result<List<A...>> : TableResult<List<A...>> {
};
template <template <class...> class List, class... A>
requires PushableList<List<A...>>
struct Result<const List<A...> &> : TableResult<List<A...>> {
};
template <template <class...> class List, class... A>
requires PushableList<List<A...>>
struct Result<List<A...> &> : TableResult<List<A...>> {
};

} // namespace vx::binding
