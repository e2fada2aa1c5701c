#pragma once

#include "engine/foundation/shared_object.h"
#include "engine/reflection/type_name.h"
#include "engine/scene/cameras_and_lights/light.h"

namespace vx {
class TypeRegistry;
}

namespace vx::core {

class Camera;
class CameraSystem;
class Component;
class Decorator;
class Environment;
class Instance;
class InstanceSystem;
class LightSystem;
class Node;
class Object;
class Scene;
class SceneSystem;
class Skybox;
class Target;
class Terrain;
class Transform;
class TransformSystem;

constexpr const char *ReflectedTypeName(TypeTag<Component>) { return "vx::core::Component"; }
constexpr const char *ReflectedTypeName(TypeTag<Environment>) { return "vx::core::Environment"; }
constexpr const char *ReflectedTypeName(TypeTag<Transform>) { return "vx::core::Transform"; }
constexpr const char *ReflectedTypeName(TypeTag<Target>) { return "vx::core::Target"; }
constexpr const char *ReflectedTypeName(TypeTag<Instance>) { return "vx::core::Instance"; }
constexpr const char *ReflectedTypeName(TypeTag<Terrain>) { return "vx::core::Terrain"; }
constexpr const char *ReflectedTypeName(TypeTag<Decorator>) { return "vx::core::Decorator"; }
constexpr const char *ReflectedTypeName(TypeTag<Skybox>) { return "vx::core::Skybox"; }
constexpr const char *ReflectedTypeName(TypeTag<Object>) { return "vx::core::Object"; }
constexpr const char *ReflectedTypeName(TypeTag<Camera>) { return "vx::core::Camera"; }
constexpr const char *ReflectedTypeName(TypeTag<Light::Model>) { return "vx::core::Light::Model"; }
constexpr const char *ReflectedTypeName(TypeTag<Light::Shadow>) { return "vx::core::Light::Shadow"; }
constexpr const char *ReflectedTypeName(TypeTag<Light>) { return "vx::core::Light"; }
constexpr const char *ReflectedTypeName(TypeTag<Node>) { return "vx::core::Node"; }
constexpr const char *ReflectedTypeName(TypeTag<shared_ptr<Node>>) { return "vx::core::sNode"; }
constexpr const char *ReflectedTypeName(TypeTag<SceneSystem>) { return "vx::core::SceneSystem"; }
constexpr const char *ReflectedTypeName(TypeTag<TransformSystem>) { return "vx::core::TransformSystem"; }
constexpr const char *ReflectedTypeName(TypeTag<CameraSystem>) { return "vx::core::CameraSystem"; }
constexpr const char *ReflectedTypeName(TypeTag<InstanceSystem>) { return "vx::core::InstanceSystem"; }
constexpr const char *ReflectedTypeName(TypeTag<LightSystem>) { return "vx::core::LightSystem"; }
constexpr const char *ReflectedTypeName(TypeTag<Scene>) { return "vx::core::Scene"; }

// Registers the reflected types of the scene, in a fixed order: the components with their fields
// by document key (properties go through the components' deferred setters), the node and the
// shared pointer to it, then the systems and the scene with their base chains, so that an object
// known through a base is cast to its own registered type.
void RegisterSceneTypes(TypeRegistry &registry);

} // namespace vx::core
