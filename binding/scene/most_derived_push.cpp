// Components and scene systems pushed as their own bound class: the registered type each one was
// made with names the class (a Transform answers "vx::core::Transform").
#include "binding/runtime/most_derived_type.h"
#include "binding/scene/scene_types.h"

namespace vx::binding {
namespace {

// Engine classes derive singly, with the base first: the object's address stays the same, and
// only its class is to be found.
template <class Base> TypeInfo *OwnClass(const Type *own_type) {
	TypeInfo *bound = own_type ? BoundTypeOf(own_type) : nullptr;
	return bound ? bound : TypeOf<Base>();
}

} // namespace

TypeInfo *PushType<core::Component>::Of(const core::Component *component) {
	return OwnClass<core::Component>(component->GetConcreteType());
}

TypeInfo *PushType<core::SceneSystem>::Of(const core::SceneSystem *system) {
	return OwnClass<core::SceneSystem>(system->GetType());
}

} // namespace vx::binding
