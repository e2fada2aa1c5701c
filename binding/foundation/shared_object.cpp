// The Lua class shared_object: the reference-counted base of the engine's shared objects, and the
// module functions that track them. A script's remove_ref releases only a reference the same
// script took with add_ref: the box's own reference belongs to the collector.
#include "binding/foundation/foundation_types.h"
#include "binding/runtime/class_declaration.h"
#include "binding/runtime/errors.h"
#include "binding/runtime/script_references.h"

namespace vx::binding {
namespace {

void AddRef(shared_object &object, lua_State *L) { AddScriptReference(L, object); }

void RemoveRef(shared_object &object, lua_State *L) {
	if (!RemoveScriptReference(L, object)) {
		PushErrorString(L, "Error in vx::shared_object::remove_ref: no reference taken by add_ref to release");
		RaiseTop(L);
	}
}

using SharedObjectClass = Class<shared_object,
                                Method<"add_ref", &AddRef>,
                                Method<"remove_ref", &RemoveRef>,
                                Method<"get_refcount", &shared_object::get_refcount>>;

// Reference tracking is a diagnostic the engine does not keep: the functions only check their
// arguments.
void StartTracking(const shared_object *) {}
void StopTracking(const shared_object *) {}
void LogReferences(const shared_object *, const char *) {}

using PartMembers = NamespaceMembers<Function<"vx::StartTrackingSharedObject", &StartTracking>,
                                     Function<"vx::StopTrackingSharedObject", &StopTracking>,
                                     Function<"vx::LogSharedObjectReferences", &LogReferences>>;

} // namespace

ClassRecord &shared_object_class = SharedObjectClass::record;
const NamespaceRecord shared_object_functions{.name = "vx", .functions = PartMembers::functions};

} // namespace vx::binding
