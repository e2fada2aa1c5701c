#pragma once

namespace vx {
class TypeRegistry;
}

namespace vx::core {

// Registers the reflected types of the scene: the component base and the node, whose properties
// go through their deferred setters.
void RegisterSceneTypes(TypeRegistry &registry);

} // namespace vx::core
