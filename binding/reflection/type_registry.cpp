// The Lua class TypeRegistry and the module function GetTypeRegistry: the process's one table of
// reflected types, never owned by a script.
#include "binding/reflection/reflection_types.h"
#include "binding/runtime/class_declaration.h"
#include "engine/foundation/string.h"

namespace vx::binding {
namespace {

TypeRegistry *TheRegistry() { return &vx::GetTypeRegistry(); }

// An unknown name registers a new empty type under it; nil is the empty name.
Type *GetType(TypeRegistry &registry, const char *name) { return registry.GetType(text_or_empty(name)); }

using TypeRegistryClass = Class<TypeRegistry, Destructor<nullptr>, Method<"GetType", &GetType>>;

using ModuleMembers = NamespaceMembers<Function<"GetTypeRegistry", &TheRegistry, Unowned>>;

} // namespace

ClassRecord &type_registry_class = TypeRegistryClass::record;
const NamespaceRecord type_registry_functions{.name = "vx", .functions = ModuleMembers::functions};

} // namespace vx::binding
