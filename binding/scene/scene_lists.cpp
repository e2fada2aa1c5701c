// The Lua classes NodeList, NodeArrayList, ComponentList, ComponentArrayList and
// ComponentInfoList: empty lists a script may make. Every member that gives a list gives a table
// instead; destroying a list releases its entries.
#include "binding/runtime/class_declaration.h"
#include "binding/scene/scene_types.h"

namespace vx::binding {

ClassRecord *const scene_list_classes[5] = {
    &Class<shared_list<core::Node *>, Constructor<>>::record,
    &Class<shared_array_list<core::Node *>, Constructor<>>::record,
    &Class<shared_list<core::Component *>, Constructor<>>::record,
    &Class<shared_array_list<core::Component *>, Constructor<>>::record,
    &Class<shared_array_list<core::ComponentInfo *>, Constructor<>>::record,
};

} // namespace vx::binding
