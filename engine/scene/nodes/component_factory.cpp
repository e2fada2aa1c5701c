/*
 * Turns a component's registered name into a new instance. Registration stores a description with
 * a function pointer, and Make looks the description up by name and calls that function. The
 * process-wide pointer to the registry is kept apart from the registry itself and does not own it.
 */
#include "engine/scene/nodes/component_factory.h"

#include <atomic>
#include <cstring>

namespace vx::core {

namespace {
std::atomic<ComponentFactory *> process_component_factory{nullptr};
}

ComponentFactory *GetComponentFactory() { return process_component_factory.load(); }
void SetComponentFactory(ComponentFactory *object) { process_component_factory.store(object); }

ComponentInfo::ComponentInfo(const char *name, const char *aspect, ComponentFactoryFunction factory,
                             bitflag<ComponentCompatibility> compatibility, bool allows_multiple_instance,
                             const char *const *required)
    : name(name), aspect(aspect), factory(factory), compatibility(compatibility),
      allows_multiple_instance(allows_multiple_instance) {
	// The walk stops at the null entry, so {"Transform", nullptr} yields one aspect; a null array
	// skips the loop and leaves the list empty.
	for (; required && *required; ++required)
		required_aspects.push_back(string(*required));
}

ComponentInfo *ComponentFactory::Register(const char *name, const char *aspect, ComponentFactoryFunction factory,
                                          bitflag<ComponentCompatibility> compatibility, bool allows_multiple_instance,
                                          const char *const *required_aspects) {
	// A repeated name is refused before anything is allocated, so descriptions already handed out
	// stay valid and unchanged.
	if (!name || GetComponentInfo(name))
		return nullptr;
	auto *info = new ComponentInfo(name, text_or_empty(aspect), factory, compatibility, allows_multiple_instance,
	                               required_aspects);
	infos.push_back(info);
	return info;
}

ComponentInfo *ComponentFactory::GetComponentInfo(const char *name) const {
	if (!name)
		return nullptr;
	const size_t length = std::strlen(name);
	// Comparing lengths first keeps a name from matching a longer one that begins with it. The
	// cost grows with the number of registered kinds.
	for (ComponentInfo *info : infos)
		if (info->GetName().size() == length && std::memcmp(info->GetName().text(), name, length) == 0)
			return info;
	return nullptr;
}

Component *ComponentFactory::Make(const char *name) const {
	const ComponentInfo *info = GetComponentInfo(name);
	return info ? info->Make() : nullptr;
}

} // namespace vx::core
