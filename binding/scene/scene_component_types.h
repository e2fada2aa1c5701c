#pragma once

// The bound types of the components and systems that place, view, light and draw a scene:
// transforms, cameras, environments, objects, lights and the renderable system.

#include "binding/math/math_types.h"
#include "binding/renderer/renderer_types.h"
#include "binding/runtime/bound_type.h"
#include "binding/runtime/class_record.h"
#include "binding/runtime/type_text.h"
#include "binding/scene/scene_types.h"
#include "engine/render_system/render_pass.h"
#include "engine/scene/cameras_and_lights/camera.h"
#include "engine/scene/cameras_and_lights/environment.h"
#include "engine/scene/cameras_and_lights/light.h"
#include "engine/scene/rendering/object.h"
#include "engine/scene/rendering/renderable_system.h"
#include "engine/scene/transforms/transform.h"
#include "engine/scene/transforms/transform_system.h"

template <>
struct vx::binding::Bound<vx::core::Transform>
    : BoundAs<vx::core::Transform, "vx::core::Transform", "Transform", vx::core::Component> {};
template <>
struct vx::binding::Bound<vx::core::TransformSystem>
    : BoundAs<vx::core::TransformSystem, "vx::core::TransformSystem", "TransformSystem", vx::core::SceneSystem> {};
template <>
struct vx::binding::Bound<vx::core::Camera>
    : BoundAs<vx::core::Camera, "vx::core::Camera", "Camera", vx::core::Component> {};
template <>
struct vx::binding::Bound<vx::core::Environment>
    : BoundAs<vx::core::Environment, "vx::core::Environment", "Environment", vx::core::Component> {};
template <>
struct vx::binding::Bound<vx::core::Object>
    : BoundAs<vx::core::Object, "vx::core::Object", "Object", vx::core::Component> {};
template <>
struct vx::binding::Bound<vx::core::Light> : BoundAs<vx::core::Light, "vx::core::Light", "Light", vx::core::Component> {
};
template <>
struct vx::binding::Bound<vx::core::RenderableSystem>
    : BoundAs<vx::core::RenderableSystem, "vx::core::RenderableSystem", "RenderableSystem", vx::core::SceneSystem> {};

template <> struct vx::binding::TypeName<vx::core::Light::Model> : Named<"vx::core::Light::Model"> {};
template <> struct vx::binding::TypeName<vx::core::Light::Shadow> : Named<"vx::core::Light::Shadow"> {};
template <> struct vx::binding::TypeName<vx::render::RenderPass::Shader> : Named<"vx::render::RenderPass::Shader"> {};

namespace vx::binding {

// A setter reached with an argument type of the binding's own, such as Vector3Arg or ColorArg,
// which also takes a table of numbers: Method<"SetPosition", &Taking<&Transform::SetPosition,
// Vector3Arg>::Set>.
template <auto Setter, class Arg> struct Taking;
template <class C, class P, void (C::*Setter)(P), class Arg> struct Taking<Setter, Arg> {
	static void Set(C &object, Arg value) { (object.*Setter)(value); }
};

extern ClassRecord &transform_class;
extern ClassRecord &transform_system_class;
extern ClassRecord &camera_class;
extern ClassRecord &environment_class;
extern ClassRecord &object_class;
extern ClassRecord &light_class;
extern ClassRecord &renderable_system_class;
// Project and Unproject.
extern const NamespaceRecord camera_functions;

} // namespace vx::binding
