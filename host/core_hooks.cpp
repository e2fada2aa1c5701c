#include "host/core.h"

#include "engine/debugger/debugger.h"
#include "engine/imgui/dear_imgui.h"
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

// Every shown frame runs, in this order: the input update, the closing of the GUI scopes a script
// left open, the engine debugger's windows, and the GUI's frame switch. They leave in the reverse order.
void OnRendererCreated(gpu::Renderer &renderer) {
	renderer.show_frame_signal.Connect(UpdateInputOnShowFrame);
	renderer.show_frame_signal.Connect(DearImGui::OnCloseOpenScopes);
	DebuggerConnectRenderer(renderer);
	DearImGui::ConnectRenderer(renderer);
}

void OnRendererDeleted(gpu::Renderer &renderer) {
	DearImGui::DisconnectRenderer(renderer);
	DebuggerDisconnectRenderer(renderer);
	renderer.show_frame_signal.Disconnect(DearImGui::OnCloseOpenScopes, 0);
	renderer.show_frame_signal.Disconnect(UpdateInputOnShowFrame, 0);
}

} // namespace vx::core
