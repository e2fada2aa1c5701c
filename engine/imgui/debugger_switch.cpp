/*
 * Keeps the debugger switch in one atomic flag that threads share without a lock.
 */
#include "engine/imgui/debugger_switch.h"

#include <atomic>

namespace vx {

namespace {
std::atomic<bool> debugger_visible{false};
}

bool GetEnableDebugger() { return debugger_visible.load(); }
void SetEnableDebugger(bool enable) { debugger_visible.store(enable); }

} // namespace vx
