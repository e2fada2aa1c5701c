// The Lua class Component: the base of every component class. Made by the component factory,
// never by a constructor; its setters wait for the commit of whatever queue holds it.
#include "binding/reflection/reflection_types.h"
#include "binding/runtime/class_declaration.h"
#include "binding/scene/scene_types.h"

namespace vx::binding {
namespace {

using core::Component;

using ComponentClass = Class<Component,
                             Method<"GetAspect", &Component::GetAspect>,
                             Method<"GetConcreteType", &Component::GetConcreteType>,
                             Method<"GetSceneSystem", &Component::GetSceneSystem>,
                             Method<"GetState", &Component::GetState>,
                             Method<"GetEnabled", &Component::GetEnabled>,
                             Method<"SetEnabled", &Component::SetEnabled>,
                             Method<"GetDoNotSerialize", &Component::GetDoNotSerialize>,
                             Method<"SetDoNotSerialize", &Component::SetDoNotSerialize>,
                             Method<"GetShowInEditor", &Component::GetShowInEditor>,
                             Method<"SetShowInEditor", &Component::SetShowInEditor>>;

} // namespace

ClassRecord &component_class = ComponentClass::record;

} // namespace vx::binding
