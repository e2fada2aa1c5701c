#pragma once

#include "engine/foundation/shared_object.h"
#include "engine/reflection/type_name.h"

namespace vx {
class TypeRegistry;
}

namespace vx::core {

class Component;
class Instance;
class InstanceSystem;
class Node;
class Scene;
class SceneSystem;
class Target;
class Transform;
class TransformSystem;

constexpr const char *ReflectedTypeName(TypeTag<Component>) { return "vx::core::Component"; }
constexpr const char *ReflectedTypeName(TypeTag<Transform>) { return "vx::core::Transform"; }
constexpr const char *ReflectedTypeName(TypeTag<Target>) { return "vx::core::Target"; }
constexpr const char *ReflectedTypeName(TypeTag<Instance>) { return "vx::core::Instance"; }
constexpr const char *ReflectedTypeName(TypeTag<InstanceSystem>) { return "vx::core::InstanceSystem"; }
constexpr const char *ReflectedTypeName(TypeTag<Node>) { return "vx::core::Node"; }
constexpr const char *ReflectedTypeName(TypeTag<shared_ptr<Node>>) { return "vx::core::sNode"; }
constexpr const char *ReflectedTypeName(TypeTag<SceneSystem>) { return "vx::core::SceneSystem"; }
constexpr const char *ReflectedTypeName(TypeTag<TransformSystem>) { return "vx::core::TransformSystem"; }
constexpr const char *ReflectedTypeName(TypeTag<Scene>) { return "vx::core::Scene"; }

// Registers the reflected types of the scene, in a fixed order: the components with their fields
// by document key (properties go through the components' deferred setters), the node and the
// shared pointer to it, then the systems and the scene with their base chains, so that an object
// known through a base is cast to its own registered type.
void RegisterSceneTypes(TypeRegistry &registry);

} // namespace vx::core
