#pragma once

// The bound types of the GUI: the GUI object, its option enumerations, and the values its widgets
// edit as they cross from Lua and back.

#include "binding/foundation/foundation_types.h"
#include "binding/math/math_types.h"
#include "binding/renderer/renderer_types.h"
#include "binding/runtime/bound_type.h"
#include "binding/runtime/class_record.h"
#include "binding/runtime/parameters.h"
#include "binding/runtime/results.h"
#include "binding/runtime/type_text.h"
#include "binding/runtime/value_conversion.h"
#include "engine/imgui/dear_imgui.h"

#include <type_traits>

template <> struct vx::binding::Bound<vx::DearImGui> : BoundAs<vx::DearImGui, "vx::DearImGui", "DearImGui"> {};
template <> struct vx::binding::TypeName<vx::DearImGui::WindowFlags> : Named<"vx::DearImGui::WindowFlags"> {};
template <> struct vx::binding::TypeName<vx::DearImGui::SetCondition> : Named<"vx::DearImGui::SetCondition"> {};
template <> struct vx::binding::TypeName<vx::DearImGui::TreeNodeFlags> : Named<"vx::DearImGui::TreeNodeFlags"> {};
template <> struct vx::binding::TypeName<vx::DearImGui::InputTextFlags> : Named<"vx::DearImGui::InputTextFlags"> {};
template <> struct vx::binding::TypeName<vx::DearImGui::MouseCursor> : Named<"vx::DearImGui::MouseCursor"> {};

namespace vx::binding {

extern ClassRecord &dear_imgui_class;

namespace gui {

// A number a widget edits: read as any number of its type (an int truncated toward zero), handed
// to the widget through the address of a local, and pushed back after the widget's answer.
template <class T> struct EditedNumber { T value; };

// A vector a widget edits: a copy read out of a box of its class (never a table, never nil), so
// that the script's vector is never changed; the edited copy goes back as a new vector.
template <class V> struct EditedVector { V value; };

// The widget's answer (clicked or changed), then the value after the call: two results.
template <class T> struct Edited {
	bool changed;
	T value;
};

template <class T> struct IsEditedResult : std::false_type {};
template <class T> struct IsEditedResult<Edited<T>> : std::true_type {};

} // namespace gui

template <> struct TypeName<gui::EditedNumber<float>> : Named<"float *"> {};
template <> struct TypeName<gui::EditedNumber<int>> : Named<"int *"> {};
template <> struct TypeName<gui::EditedVector<Vector2>> : Named<"vx::Vector2 *"> {};
template <> struct TypeName<gui::EditedVector<Vector3>> : Named<"vx::Vector3 *"> {};
template <> struct TypeName<gui::EditedVector<Vector4>> : Named<"vx::Vector4 *"> {};

template <class T> struct Param<gui::EditedNumber<T>> : Param<T> {
	static gui::EditedNumber<T> Get(typename Param<T>::Storage &s) { return {Param<T>::Get(s)}; }
};

// Checked as it is converted, after every other argument's kind test; a value that is not a box
// of the class raises "Error in <Lua symbol> (arg N), expected 'vx::Vector2 *' got '<type>'" and
// the widget is not drawn.
template <class V> struct Param<gui::EditedVector<V>> : ReaderDefaults {
	using Storage = V;
	static bool Kind(lua_State *, int, Storage &) { return true; }
	static bool Convert(lua_State *L, int idx, Storage &s) { return ReadValue(L, idx, s); }
	static gui::EditedVector<V> Get(Storage &s) { return {s}; }
	static const TypeInfo *Wanted() { return &wanted; }
	static inline TypeInfo wanted{"", TypeName<gui::EditedVector<V>>::name.text};
};

template <class R>
requires gui::IsEditedResult<Bare<R>>::value struct Result<R> {
	static int Push(lua_State *L, const Bare<R> &edited, Ownership) {
		lua_pushboolean(L, edited.changed);
		if constexpr (std::is_arithmetic_v<decltype(edited.value)>)
			lua_pushnumber(L, static_cast<lua_Number>(edited.value));
		else
			PushValueCopy(L, edited.value);
		return 2;
	}
};

} // namespace vx::binding
