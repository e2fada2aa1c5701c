#pragma once

namespace vx::core {

// The process's registry of scene components: empty when made; the component registrations fill
// it. The first one made becomes the process's factory; it is never deleted.
class ComponentFactory {
public:
	ComponentFactory();
	ComponentFactory(const ComponentFactory &) = delete;
	ComponentFactory &operator=(const ComponentFactory &) = delete;
};

// Null before start-up made it.
ComponentFactory *GetComponentFactory();

} // namespace vx::core
