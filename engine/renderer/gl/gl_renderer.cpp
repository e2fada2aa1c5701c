#include "engine/renderer/gl/gl_renderer.h"

#include "engine/foundation/frame_heap.h"
#include "engine/foundation/log.h"
#include "engine/reflection/type_registry.h"
#include "engine/renderer/gl/debug_output.h"
#include "engine/renderer/gl/gl_context.h"
#include "engine/renderer/gl/gl_window.h"
#include "engine/window/window_signals.h"

#include "engine/renderer/gl/library_epoxy.h"

namespace vx::egl {
namespace {

string GlText(GLenum name) {
	const GLubyte *text = glGetString(name);
	return string(text ? reinterpret_cast<const char *>(text) : "");
}

// Pixel rows are exchanged tightly packed on every context.
void SetPixelStore() {
	glPixelStorei(GL_PACK_ALIGNMENT, 1);
	glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
}

} // namespace

Renderer::Renderer(int32_t glsl_profile) : glsl_profile(glsl_profile) {
	close_window_signal.Connect(this, &Renderer::OnWindowClosing);
}

Renderer::~Renderer() {
	close_window_signal.DisconnectInstance(this);
	worker.Stop();
	// A renderer deleted while still open lets its contexts go with it.
	if (main_context)
		CloseBackend();
}

bool Renderer::OpenBackend(uint32_t width, uint32_t height, int8_t bits_per_pixel, vx::Window::Visibility visibility,
                           vx::Window::Handle handle, bool debug) {
	// The driver's frames allocate and free their scenes on this thread from now on.
	KeepHeapForFrames();
	gpu::Window *window = NewOutputWindow(width, height, bits_per_pixel, visibility, handle);
	default_output_window = window;
	current_output_window = window;
	vx::Window *record = static_cast<Window *>(window)->GetRecord();
	main_context = CreateContext(record, debug, nullptr);
	if (!main_context)
		main_context = CreateContext(record, debug, nullptr);
	if (!main_context) {
		// Nothing of the failed opening stays behind.
		FreeOutputWindow(window);
		return false;
	}
	MakeCurrent(main_context, record);
	if (debug)
		InstallDebugOutput();
	SetPixelStore();

	worker_context = CreateContext(nullptr, debug, main_context);
	if (worker_context) {
		if (debug)
			InstallDebugOutput();
		SetPixelStore();
		MakeCurrent(nullptr, nullptr);
		if (!worker.Start(worker_context)) {
			DestroyContext(worker_context);
			worker_context = nullptr;
		}
	} else {
		error("Failed to create the EGL worker's OpenGL context");
	}

	MakeCurrent(main_context, record);
	SetDefaultStates();
	glFrontFace(GL_CCW);
	glGenVertexArrays(1, &vertex_array);
	glBindVertexArray(vertex_array);
	if (hardware_info.name.empty()) {
		hardware_info.name = GlText(GL_RENDERER);
		hardware_info.vendor = GlText(GL_VENDOR);
	}
	bound_frame_buffer = 0;
	return true;
}

void Renderer::CloseBackend() {
	ReleaseBuiltinState();
	worker.Stop();
	if (worker_context) {
		DestroyContext(worker_context);
		worker_context = nullptr;
		// Deleting a context may leave none current here.
		MakeCurrent(main_context, current_output_window ? Find(current_output_window)->GetRecord() : nullptr);
	}
	if (main_context && vertex_array) {
		glBindVertexArray(0);
		glDeleteVertexArrays(1, &vertex_array);
	}
	vertex_array = 0;
	DestroyContext(main_context);
	main_context = nullptr;
	while (output_windows.size() > 0)
		FreeOutputWindow(output_windows[0]);
}

// A thread with no context current learns so without touching the renderer's context, which
// the thread that owns it may be closing meanwhile.
bool Renderer::IsContextBoundHere() const { return HasCurrentContext() && IsCurrent(main_context); }

void Renderer::BindContextHere() {
	if (!main_context || IsKnownCurrent(main_context))
		return;
	Window *current = Find(current_output_window);
	MakeCurrent(main_context, current ? current->GetRecord() : nullptr);
}

uint64_t Renderer::GetAvailableVideoMemory() {
	if (!main_context || !IsContextBoundHere())
		return 0;
	// Both answer in kilobytes; ATI's first value is the free pool's total.
	GLint kilobytes[4] = {0, 0, 0, 0};
	if (epoxy_has_gl_extension("GL_NVX_gpu_memory_info"))
		glGetIntegerv(GL_GPU_MEMORY_INFO_CURRENT_AVAILABLE_VIDMEM_NVX, kilobytes);
	else if (epoxy_has_gl_extension("GL_ATI_meminfo"))
		glGetIntegerv(GL_TEXTURE_FREE_MEMORY_ATI, kilobytes);
	return kilobytes[0] > 0 ? uint64_t(kilobytes[0]) * 1024 : 0;
}

TypeValue Renderer::GetCapability(uint32_t id) {
	TypeRegistry &types = GetTypeRegistry();
	if (id == CapabilityBlitAndMultisample) {
		// Both entry points are core from OpenGL 3.0 and in ARB_framebuffer_object.
		bool loaded = main_context && (epoxy_gl_version() >= 30 || epoxy_has_gl_extension("GL_ARB_framebuffer_object"));
		return TypeValue(types.GetType("bool"), &loaded);
	}
	if (id == CapabilityMaxAnisotropy) {
		GLint anisotropy = 1;
		if (main_context) {
			glGetIntegerv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &anisotropy);
			// Drivers without the extension report an error and leave the value.
			while (glGetError() != GL_NO_ERROR) {
			}
		}
		int value = anisotropy;
		return TypeValue(types.GetType("int"), &value);
	}
	return {};
}

void Renderer::OnWindowClosing(vx::Window *record) {
	// Drawing goes on into the context's own surface until another window is set.
	if (main_context && IsCurrentOn(record))
		MakeCurrent(main_context, nullptr);
}

void Renderer::DrawFrame() {
	pre_draw_frame_signal.Emit(*this);
	if (main_context)
		glFlush();
	post_draw_frame_signal.Emit(*this);
}

void Renderer::ShowFrame() {
	show_frame_signal.Emit(*this);
	if (Window *window = Find(current_output_window))
		SwapWindow(window->GetRecord());
}

void Renderer::SetVSync(bool enable) { SetSwapInterval(main_context, enable); }

} // namespace vx::egl
