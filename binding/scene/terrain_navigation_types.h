#pragma once

// The bound types of navigation (the component, its scene system, the geometry built from a core
// geometry, the configuration of its layers and the paths the queries fill), and the class records
// of the terrain and the decorator, bound beside it.

#include "binding/geometry/geometry_types.h"
#include "binding/math/math_types.h"
#include "binding/runtime/bound_type.h"
#include "binding/runtime/class_record.h"
#include "binding/scene/scene_types.h"
#include "engine/navigation/navigation.h"
#include "engine/navigation/navigation_config.h"
#include "engine/navigation/navigation_geometry.h"
#include "engine/navigation/navigation_path.h"
#include "engine/navigation/navigation_system.h"

template <>
struct vx::binding::Bound<vx::core::Navigation>
    : BoundAs<vx::core::Navigation, "vx::core::Navigation", "Navigation", vx::core::Component> {};
template <>
struct vx::binding::Bound<vx::core::NavigationSystem>
    : BoundAs<vx::core::NavigationSystem, "vx::core::NavigationSystem", "NavigationSystem", vx::core::SceneSystem> {};
template <>
struct vx::binding::Bound<vx::core::NavigationGeometry>
    : BoundAs<vx::core::NavigationGeometry, "vx::core::NavigationGeometry", "NavigationGeometry", vx::shared_object> {};
template <>
struct vx::binding::Bound<vx::core::NavigationConfig>
    : BoundAs<vx::core::NavigationConfig, "vx::core::NavigationConfig", "NavigationConfig"> {};
template <>
struct vx::binding::Bound<vx::core::NavigationPath>
    : BoundAs<vx::core::NavigationPath, "vx::core::NavigationPath", "NavigationPath"> {};

namespace vx::binding {

extern ClassRecord &navigation_class;
extern ClassRecord &navigation_system_class;
extern ClassRecord &navigation_geometry_class;
extern ClassRecord &navigation_config_class;
extern ClassRecord &navigation_path_class;
// The terrain and the decorator, the scene's two ground components.
extern ClassRecord &terrain_class;
extern ClassRecord &decorator_class;
// LoadHeightmap, SaveHeightmap, NormalizeHeightmap and CreateNavigationGeometry.
extern const NamespaceRecord terrain_navigation_functions;

// The view of a member of the object boxed at argument 1 (a system's configuration, a geometry's
// box): it keeps that box alive, so a script holding only the view never reads a freed owner.
template <class T> Pushed PushOwnedMember(lua_State *L, const T &member) {
	PushMemberReference(L, const_cast<T *>(&member), TypeOf<T>(), 1);
	return {1};
}

} // namespace vx::binding
