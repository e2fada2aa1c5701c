#pragma once

namespace vx {
class TypeRegistry;
}

namespace vx::core {

// The post-process components as reflected types, a step of the scene's type registration: the
// abstract base, then the four effects with their settings, each with its default so that a value
// equal to it is not written.
void RegisterPostProcessTypes(TypeRegistry &registry);

} // namespace vx::core
