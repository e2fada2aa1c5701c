/*
 * Ties the engine's scripting types to the names and bases under which Lua knows them, and
 * declares the class records that other source files define. Each Bound specialisation carries the
 * qualified C++ name, the Lua name and, where there is one, the base class. They belong in a
 * shared header because a specialisation must be seen before its first use, and the same one in
 * every source file. The extern declarations at the end let script_part.cpp collect the records.
 */
#pragma once

// The bound types of scene scripting: script components and their parameters, script systems (the
// Lua one among them), the engine environment of logic scripts and the mouse records.

#include "binding/runtime/bound_type.h"
#include "binding/runtime/class_record.h"
#include "binding/runtime/type_text.h"
#include "binding/scene/scene_types.h"
#include "engine/scene_script/lua_system.h"
#include "engine/scene_script/mouse_event.h"
#include "engine/scene_script/script.h"
#include "engine/scene_script/script_engine_env.h"
#include "engine/scene_script/script_param.h"
#include "engine/scene_script/script_system.h"

template <>
struct vx::binding::Bound<vx::core::Script>
    : BoundAs<vx::core::Script, "vx::core::Script", "Script", vx::core::Component> {};
template <>
struct vx::binding::Bound<vx::core::LogicScript>
    : BoundAs<vx::core::LogicScript, "vx::core::LogicScript", "LogicScript", vx::core::Script> {};
template <>
struct vx::binding::Bound<vx::core::RenderScript>
    : BoundAs<vx::core::RenderScript, "vx::core::RenderScript", "RenderScript", vx::core::Script> {};
template <>
struct vx::binding::Bound<vx::core::ScriptParam>
    : BoundAs<vx::core::ScriptParam, "vx::core::ScriptParam", "ScriptParam", vx::shared_object> {};
// Names no base, unlike ScriptParam, which is bound as a vx::shared_object.
template <>
struct vx::binding::Bound<vx::core::ScriptParamList>
    : BoundAs<vx::core::ScriptParamList, "vx::core::ScriptParamList", "ScriptParamList"> {};
template <>
struct vx::binding::Bound<vx::core::ScriptSystem>
    : BoundAs<vx::core::ScriptSystem, "vx::core::ScriptSystem", "ScriptSystem", vx::core::SceneSystem> {};
// The ScriptSystem base matters to scripts: LuaSystem's own class declares constructors only,
// while Open, Close and the execution context methods are declared on ScriptSystem.
template <>
struct vx::binding::Bound<vx::script::LuaSystem>
    : BoundAs<vx::script::LuaSystem, "vx::script::LuaSystem", "LuaSystem", vx::core::ScriptSystem> {};
template <>
struct vx::binding::Bound<vx::core::ScriptEngineEnv>
    : BoundAs<vx::core::ScriptEngineEnv, "vx::core::ScriptEngineEnv", "ScriptEngineEnv", vx::shared_object> {};
template <>
struct vx::binding::Bound<vx::core::MouseState> : BoundAs<vx::core::MouseState, "vx::core::MouseState", "MouseState"> {
};
template <>
struct vx::binding::Bound<vx::core::MouseEvent> : BoundAs<vx::core::MouseEvent, "vx::core::MouseEvent", "MouseEvent"> {
};

// Only a name, with no Bound beside it: the enum has no Lua class, and ScriptSystem's methods
// exchange it with scripts as an int.
template <>
struct vx::binding::TypeName<vx::core::ScriptExecutionContext> : Named<"vx::core::ScriptExecutionContext"> {};

namespace vx::binding {

// Script, LogicScript and RenderScript.
extern ClassRecord *const script_component_classes[3];
// ScriptParam and ScriptParamList.
extern ClassRecord *const script_param_classes[2];
// ScriptSystem and LuaSystem.
extern ClassRecord *const script_system_classes[2];
extern ClassRecord &script_error_class;
extern ClassRecord &script_engine_env_class;
// MouseState and MouseEvent.
extern ClassRecord *const mouse_record_classes[2];

} // namespace vx::binding
