#include "engine/input/input_system.h"

#include <atomic>
#include <mutex>

namespace vx::input {
namespace {
std::atomic<System *> process_input_system{nullptr};
}

System::System() {
	System *none = nullptr;
	process_input_system.compare_exchange_strong(none, this);
}

void System::SetWindow(void *native_handle) {
	std::lock_guard guard(lock);
	window = native_handle;
}

void *System::GetWindow() const {
	std::lock_guard guard(lock);
	return window;
}

void System::Update() {}

System *GetInputSystem() { return process_input_system.load(); }

} // namespace vx::input
