// The Lua class ComponentInfo: one kind of component the factory can make.
#include "binding/runtime/class_declaration.h"
#include "binding/scene/scene_types.h"

namespace vx::binding {
namespace {

using core::ComponentInfo;

using ComponentInfoClass = Class<ComponentInfo,
                                 Method<"GetName", &ComponentInfo::GetName>,
                                 Method<"GetAspect", &ComponentInfo::GetAspect>,
                                 Method<"GetCompatibility", &ComponentInfo::GetCompatibility>,
                                 Method<"GetAllowsMultipleInstance", &ComponentInfo::GetAllowsMultipleInstance>>;

} // namespace

ClassRecord &component_info_class = ComponentInfoClass::record;

} // namespace vx::binding
