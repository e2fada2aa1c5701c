/*
 * Forwards a renderer window's calls to its window-layer record: size is read at once on the
 * calling thread, titles are set later from a queue.
 */
#include "engine/renderer/gl/gl_window.h"

#include "engine/renderer/rendering_worker.h"

namespace vx::egl {
namespace {

void SetRecordTitle(Window *window, const string &title) { SetWindowTitle(window->GetRecord(), title); }

} // namespace

Window::~Window() { DeleteWindow(record); }

iVector2 Window::GetSize() const {
	int32_t width = 0, height = 0;
	// A failed query reads as an empty size.
	if (!GetWindowClientSize(record, width, height))
		return {0, 0};
	return {width, height};
}

void Window::SetTitle(const string &title) {
	// The window is held until the call has run.
	QueueCall([window = shared_ptr<Window>(this), title] { SetRecordTitle(window.get(), title); },
	          gpu::RenderingWorker());
}

} // namespace vx::egl
