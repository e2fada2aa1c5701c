#pragma once

// The bound types of the script machines: the abstract machine, its Lua implementation and the
// handle of a value living in a machine.

#include "binding/foundation/foundation_types.h"
#include "binding/runtime/bound_type.h"
#include "binding/runtime/class_record.h"
#include "binding/runtime/type_text.h"
#include "engine/script/lua_vm.h"
#include "engine/script/vm.h"

template <>
struct vx::binding::Bound<vx::script::VM> : BoundAs<vx::script::VM, "vx::script::VM", "VM", vx::shared_object> {};
template <>
struct vx::binding::Bound<vx::script::LuaVM>
    : BoundAs<vx::script::LuaVM, "vx::script::LuaVM", "LuaVM", vx::script::VM> {};
template <>
struct vx::binding::Bound<vx::script::Object> : BoundAs<vx::script::Object, "vx::script::Object", "ScriptObject"> {};

namespace vx::binding {

extern ClassRecord &vm_class;
extern ClassRecord &lua_vm_class;
extern ClassRecord &script_object_class;

// Whether the machine may be closed or opened again now: false while a call of a script reaches
// into it (it runs code, or reads or writes its values) on this thread. Call under its lock.
bool IsMachineIdle(script::VM &vm);

} // namespace vx::binding
