/*
 * Keeps the renderer's list of output windows and moves the main context between them. Selecting
 * or freeing a window first looks it up with Find, so a pointer not on the list is left alone.
 * SetOutputWindow binds the context and resets the viewport to the window's size; freeing a window
 * ends by going through it again.
 */
#include "engine/renderer/gl/gl_context.h"
#include "engine/renderer/gl/gl_renderer.h"
#include "engine/renderer/gl/gl_window.h"

#include "engine/renderer/gl/library_epoxy.h"

namespace vx::egl {

Window *Renderer::Find(gpu::Window *window) const {
	if (!window)
		return nullptr;
	for (uint32_t i = 0; i < output_windows.size(); ++i)
		if (output_windows[i] == window)
			return static_cast<Window *>(window);
	return nullptr;
}

gpu::Window *Renderer::NewOutputWindow(uint32_t width, uint32_t height, int8_t bits_per_pixel,
                                       vx::Window::Visibility visibility, vx::Window::Handle handle) {
	// With a handle, the size, depth and visibility arguments go unused.
	vx::Window *record = handle ? NewWindowFromHandle(handle) : NewWindow(width, height, bits_per_pixel, visibility);
	if (main_context)
		AttachWindow(main_context, record);
	auto *window = new Window(record);
	output_windows.push_back(window);
	return window;
}

gpu::Window *Renderer::GetOutputWindow(vx::Window::Handle handle) {
	for (uint32_t i = 0; i < output_windows.size(); ++i)
		if (output_windows[i]->GetHandle() == handle)
			return output_windows[i];
	return nullptr;
}

void Renderer::UpdateOutputWindow(gpu::Window *) {
	if (Window *current = Find(current_output_window))
		UpdateWindow(current->GetRecord());
}

void Renderer::SetOutputWindow(gpu::Window *window) {
	if (!window)
		window = default_output_window;
	Window *found = Find(window);
	// Windows of other renderers are not ours to present into.
	if (window && !found)
		return;
	// Null when neither a window nor a default exists; the context then stays bound where it was.
	current_output_window = found;
	if (!found || !main_context)
		return;
	// glViewport acts on the current context, so binding comes first.
	MakeCurrent(main_context, found->GetRecord());
	const iVector2 size = found->GetOutputSize();
	viewport = fRect(0, 0, float(size.x), float(size.y));
	glViewport(0, 0, size.x, size.y);
}

void Renderer::FreeOutputWindow(gpu::Window *window) {
	Window *found = Find(window);
	if (!found)
		return;
	// Held until the end: removing it from the list may drop the last reference.
	shared_ptr<gpu::Window> held(found);
	if (main_context)
		// The context moves to its own surface before the window's goes.
		MakeCurrent(main_context, nullptr);
	output_windows.remove(found);
	DestroyWindow(found->GetRecord());
	if (default_output_window == found)
		default_output_window = nullptr;
	if (current_output_window == found)
		current_output_window = nullptr;
	// The default is selected even if another window was current; if the default itself was freed,
	// it is null by now and nothing is selected.
	SetOutputWindow(default_output_window);
}

} // namespace vx::egl
