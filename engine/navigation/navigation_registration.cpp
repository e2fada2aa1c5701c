/*
 * Describes the navigation classes to the type registry, and separately gives the component
 * factory a way to create the component.
 */
#include "engine/navigation/navigation_registration.h"

#include "engine/navigation/navigation.h"
#include "engine/navigation/navigation_geometry.h"
#include "engine/navigation/navigation_system.h"
#include "engine/reflection/type_registration.h"
#include "engine/scene/nodes/component_factory.h"
#include "engine/scene/scene_types.h"

namespace vx::core {

namespace {

Component *MakeNavigation() { return new Navigation; }

} // namespace

void RegisterNavigationTypes(TypeRegistry &registry) {
	ReflectClass<Navigation>(registry, "vx::core::Navigation").Base<Component>();
	// Registered under the shorter name; the caster still reaches the geometry class.
	ReflectClass<NavigationGeometry>(registry, "vx::core::NavigationGeo").Base<shared_object>();
	// The same string that the system's constructor passes to SceneSystem; change both together.
	ReflectClass<NavigationSystem>(registry, "vx::core::NavigationSystem").Base<SceneSystem>();
}

void RegisterNavigationComponents(ComponentFactory &factory) {
	// Both flags are needed: NavigationSystem::AddComponent takes components attached to a node as
	// well as those of the scene itself, in separate lists. "Navigation" is also the text that
	// NavigationOfNode looks up and the system compares aspects with.
	factory.Register("vx::core::Navigation", "Navigation", MakeNavigation,
	                 ComponentCompatibility(SceneCompatibleComponent | NodeCompatibleComponent), false);
}

} // namespace vx::core
