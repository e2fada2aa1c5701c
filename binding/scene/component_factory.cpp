// The Lua class ComponentFactory: the process's registry of component kinds, reached through
// GetComponentFactory and never owned by Lua. A component it makes belongs to its box until a
// node or scene takes it.
#include "binding/runtime/class_declaration.h"
#include "binding/runtime/table_conversion.h"
#include "binding/scene/scene_types.h"

namespace vx::binding {
namespace {

using core::ComponentFactory;

using ComponentFactoryClass = Class<ComponentFactory,
                                    Method<"GetComponentInfos", &ComponentFactory::GetComponentInfos>,
                                    Method<"GetComponentInfo", &ComponentFactory::GetComponentInfo>,
                                    Method<"Make", &ComponentFactory::Make>>;

} // namespace

ClassRecord &component_factory_class = ComponentFactoryClass::record;

} // namespace vx::binding
