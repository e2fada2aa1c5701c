#pragma once

#include "engine/foundation/critical_section.h"

namespace vx::input {

// The process's input system: its devices read the window it is bound to. The first one made
// becomes the process's input system; it is never deleted.
class System {
public:
	System() = default;
	System(const System &) = delete;
	System &operator=(const System &) = delete;

	// Binds the devices to that native window handle; null unbinds.
	void SetWindow(void *native_handle);
	void *GetWindow() const;
	// Updates every device against the bound window.
	void Update();

private:
	mutable critical_section lock;
	void *window = nullptr;
};

// Set by start-up; null before.
System *GetInputSystem();
void SetInputSystem(System *object);

} // namespace vx::input
