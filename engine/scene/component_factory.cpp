/*
 * Keeps one process-wide pointer in an atomic, so that threads can read or replace it without a
 * lock.
 */
#include "engine/scene/component_factory.h"

#include <atomic>

namespace vx::core {

namespace {
std::atomic<ComponentFactory *> process_component_factory{nullptr};
}

ComponentFactory *GetComponentFactory() { return process_component_factory.load(); }
void SetComponentFactory(ComponentFactory *object) { process_component_factory.store(object); }

} // namespace vx::core
