#pragma once

namespace vx {
class TypeRegistry;
}

namespace vx::core {

class ComponentFactory;

// The reflected types of navigation (the component, the geometry and the system), registered by
// start-up after the scene's own.
void RegisterNavigationTypes(TypeRegistry &registry);
// The Navigation component kind, registered by start-up after the scene's own kinds.
void RegisterNavigationComponents(ComponentFactory &factory);

} // namespace vx::core
