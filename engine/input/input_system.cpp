#include "engine/input/input_system.h"

#include "engine/foundation/first_instance.h"

#include <mutex>

namespace vx::input {

System::System() { first_instance<System>::Claim(this); }

void System::SetWindow(void *native_handle) {
	std::lock_guard guard(lock);
	window = native_handle;
}

void *System::GetWindow() const {
	std::lock_guard guard(lock);
	return window;
}

void System::Update() {}

System *GetInputSystem() { return first_instance<System>::Get(); }

} // namespace vx::input
