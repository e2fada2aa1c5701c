#include "engine/input/input_system.h"

#include <atomic>
#include <mutex>

namespace vx::input {

void System::SetWindow(void *native_handle) {
	std::lock_guard guard(lock);
	window = native_handle;
}

void *System::GetWindow() const {
	std::lock_guard guard(lock);
	return window;
}

void System::Update() {}

namespace {
std::atomic<System *> process_input_system{nullptr};
}

System *GetInputSystem() { return process_input_system.load(); }
void SetInputSystem(System *object) { process_input_system.store(object); }

} // namespace vx::input
