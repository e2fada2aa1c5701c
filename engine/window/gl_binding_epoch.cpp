#include "engine/window/gl_binding_epoch.h"

#include <atomic>

namespace vx {
namespace {

std::atomic<uint32_t> epoch{0};

} // namespace

// Relaxed: every use that must see a change is ordered after it by the hand-over of the work
// between the threads (a queued call, a joined thread).
uint32_t GetGlBindingEpoch() { return epoch.load(std::memory_order_relaxed); }

void AdvanceGlBindingEpoch() { epoch.fetch_add(1, std::memory_order_relaxed); }

} // namespace vx
