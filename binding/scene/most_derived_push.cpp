// Components and scene systems pushed as their own bound class: the registered type each one was
// made with names the class (a Transform answers "vx::core::Transform").
#include "binding/runtime/most_derived_type.h"
#include "binding/scene/scene_types.h"
#include "engine/reflection/type_registry.h"

namespace vx::binding {
namespace {

template <class Base> TypeInfo* OwnClass(const Base* object, const Type* own_type, const char* base_name) {
	// Registered types live as long as the process: one lookup of the base is enough.
	static const Type* const base_type = GetTypeRegistry().GetType(base_name);
	TypeInfo* bound = nullptr;
	MostDerivedType(const_cast<Base*>(object), own_type, base_type, &bound);
	return bound ? bound : TypeOf<Base>();
}

} // namespace

TypeInfo* PushType<core::Component>::Of(const core::Component* component) {
	return OwnClass(component, component->GetConcreteType(), "vx::core::Component");
}

TypeInfo* PushType<core::SceneSystem>::Of(const core::SceneSystem* system) {
	return OwnClass(system, system->GetType(), "vx::core::SceneSystem");
}

} // namespace vx::binding
