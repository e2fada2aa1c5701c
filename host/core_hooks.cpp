#include "host/core.h"

#include "engine/input/input_system.h"
#include "engine/renderer/renderer.h"
#include "engine/window/window_signals.h"

namespace vx::core {
namespace {

void BindInput(void *native_handle) {
	if (input::System *input = input::GetInputSystem())
		input->SetWindow(native_handle);
}

} // namespace

void OnNewWindow(Window *window) { BindInput(GetWindowHandle(window)); }

void OnWindowFocus(Window *window, bool focused) { BindInput(focused ? GetWindowHandle(window) : nullptr); }

void OnWindowClose(Window *) { BindInput(nullptr); }

void UpdateInputOnShowFrame(gpu::Renderer &) {
	if (input::System *input = input::GetInputSystem())
		input->Update();
}

// The GUI and the engine debugger join the renderer's frames here once they exist, after the
// input update, and leave before it.
void OnRendererCreated(gpu::Renderer &renderer) { renderer.show_frame_signal.Connect(UpdateInputOnShowFrame); }

void OnRendererDeleted(gpu::Renderer &renderer) { renderer.show_frame_signal.Disconnect(UpdateInputOnShowFrame, 0); }

} // namespace vx::core
