#include "engine/scene/component_factory.h"

#include <atomic>

namespace vx::core {
namespace {
std::atomic<ComponentFactory *> process_factory{nullptr};
}

ComponentFactory::ComponentFactory() {
	ComponentFactory *none = nullptr;
	process_factory.compare_exchange_strong(none, this);
}

ComponentFactory *GetComponentFactory() { return process_factory.load(); }

} // namespace vx::core
