#pragma once

namespace vx::core {

// The process's registry of scene components: empty when made; the component registrations fill
// it. The first one made becomes the process's factory; it is never deleted.
class ComponentFactory {
public:
	ComponentFactory() = default;
	ComponentFactory(const ComponentFactory &) = delete;
	ComponentFactory &operator=(const ComponentFactory &) = delete;
};

// Set by start-up; null before.
ComponentFactory *GetComponentFactory();
void SetComponentFactory(ComponentFactory *object);

} // namespace vx::core
