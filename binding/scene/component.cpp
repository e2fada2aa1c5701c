// The Lua class Component: the base of every component class. Made by the component factory,
// never by a constructor; its setters wait for the commit of whatever queue holds it.
#include "binding/reflection/reflection_types.h"
#include "binding/runtime/class_declaration.h"
#include "binding/scene/scene_types.h"

namespace vx::binding {
namespace {

using core::Component;

// The registry's type, handed out changeable as every Type is: a constant box would refuse the
// getters that take the Type as a changeable object.
Type *GetConcreteType(const Component &component) { return Changeable(component.GetConcreteType()); }

using ComponentClass = Class<Component,
                             Method<"GetAspect", &Component::GetAspect>,
                             Method<"GetConcreteType", &GetConcreteType>,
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
