#include "engine/renderer/gl/gl_context.h"

#include "engine/foundation/format.h"
#include "engine/foundation/log.h"
#include "engine/window/gl_binding_epoch.h"
#include "engine/window/library_sdl.h"

#include "engine/renderer/gl/library_epoxy.h"

namespace vx::egl {

struct Context {
	SDL_GLContext gl = nullptr;
	SDL_Window *surface = nullptr;
	bool swap_interval = false;
};

namespace {

constexpr int min_gl_version = 33;

void RequestCoreProfile(bool debug) {
	Sdl().GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
	Sdl().GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
	Sdl().GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
	Sdl().GL_SetAttribute(SDL_GL_CONTEXT_FLAGS,
	                      SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG | (debug ? SDL_GL_CONTEXT_DEBUG_FLAG : 0));
}

// Surfaces share the frame-buffer format the window layer asked for.
SDL_Window *NewPrivateSurface() { return Sdl().CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN); }

SDL_Window *Native(vx::Window *window) { return static_cast<SDL_Window *>(GetWindowHandle(window)); }

// The context this thread made current last through these functions, trusted while the binding
// epoch is the one read then: asking SDL costs a call into it and a thread-local lookup, at every
// call a front runs.
struct BoundHere {
	const Context *context = nullptr;
	uint32_t epoch = 0;
};
thread_local BoundHere bound_here;

void NoteBoundHere(const Context *context) { bound_here = {context, GetGlBindingEpoch()}; }

} // namespace

Context *CreateContext(vx::Window *window, bool debug_output, Context *share) {
	SDL_Window *target = share ? nullptr : Native(window);
	if (!share && !target)
		return nullptr;
	if (!LoadEpoxy())
		return nullptr;
	auto *context = new Context;
	context->surface = NewPrivateSurface();
	if (!context->surface) {
		error("Failed to create OpenGL surface", Sdl().GetError());
		delete context;
		return nullptr;
	}
	RequestCoreProfile(debug_output);
	if (share) {
		// The shared context is made on its own surface: the window stays the main context's.
		Sdl().GL_MakeCurrent(context->surface, share->gl);
		Sdl().GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 1);
		context->gl = Sdl().GL_CreateContext(context->surface);
		Sdl().GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 0);
	} else {
		context->gl = Sdl().GL_CreateContext(target);
	}
	// Whatever was current here before may have changed, and the new record may take the address
	// of one deleted.
	AdvanceGlBindingEpoch();
	if (!context->gl) {
		error("Failed to create OpenGL context", Sdl().GetError());
		Sdl().DestroyWindow(context->surface);
		delete context;
		return nullptr;
	}
	if (!share) {
		const int version = epoxy_gl_version();
		if (version < min_gl_version) {
			error(format("OpenGL %1.%2 is below 3.3").arg(version / 10).arg(version % 10).c_str());
			DestroyContext(context);
			return nullptr;
		}
		debug(format("OpenGL context version %1.%2").arg(version / 10).arg(version % 10).c_str());
	}
	context->swap_interval = Sdl().GL_SetSwapInterval(1) == 0;
	// SDL makes a new context current.
	NoteBoundHere(context);
	return context;
}

bool AttachWindow(Context *context, vx::Window *window) {
	SDL_Window *native = Native(window);
	if (!context || !native)
		return false;
	const bool made = Sdl().GL_MakeCurrent(native, context->gl) == 0;
	NoteBoundHere(made ? context : nullptr);
	return made;
}

bool MakeCurrent(Context *context, vx::Window *window) {
	// Before SDL is loaded no video runs: releasing fails as it does on SDL without video.
	if (!context) {
		NoteBoundHere(nullptr);
		return SdlLoaded() && Sdl().GL_MakeCurrent(Sdl().GL_GetCurrentWindow(), nullptr) == 0;
	}
	// A context left bound to a thread that has ended can never be bound again: task workers
	// deleted and made anew would find the renderer's context stuck on the old thread.
	struct ReleasedAtThreadExit {
		~ReleasedAtThreadExit() {
			if (Sdl().GL_GetCurrentContext())
				Sdl().GL_MakeCurrent(Sdl().GL_GetCurrentWindow(), nullptr);
		}
	};
	thread_local ReleasedAtThreadExit release;
	(void)release;
	SDL_Window *native = window ? Native(window) : nullptr;
	const bool made = Sdl().GL_MakeCurrent(native ? native : context->surface, context->gl) == 0;
	NoteBoundHere(made ? context : nullptr);
	return made;
}

bool IsCurrent(const Context *context) { return context && Sdl().GL_GetCurrentContext() == context->gl; }

bool IsKnownCurrent(const Context *context) {
	if (context && bound_here.context == context && bound_here.epoch == GetGlBindingEpoch())
		return true;
	if (!IsCurrent(context))
		return false;
	NoteBoundHere(context);
	return true;
}

bool HasCurrentContext() { return SdlLoaded() && Sdl().GL_GetCurrentContext() != nullptr; }

void SwapWindow(vx::Window *window) {
	if (SDL_Window *native = Native(window))
		Sdl().GL_SwapWindow(native);
}

bool IsCurrentOn(vx::Window *window) {
	SDL_Window *native = Native(window);
	return native && Sdl().GL_GetCurrentContext() && Sdl().GL_GetCurrentWindow() == native;
}

bool HasSwapInterval(const Context *context) { return context && context->swap_interval; }

void SetSwapInterval(Context *context, bool enable) {
	if (HasSwapInterval(context))
		Sdl().GL_SetSwapInterval(enable ? 1 : 0);
}

void DestroyContext(Context *context) {
	if (!context)
		return;
	NoteBoundHere(nullptr);
	// A thread where it stays current until it lets go must not take a later context at its
	// address for it.
	AdvanceGlBindingEpoch();
	Sdl().GL_MakeCurrent(Sdl().GL_GetCurrentWindow(), nullptr);
	Sdl().GL_DeleteContext(context->gl);
	Sdl().DestroyWindow(context->surface);
	delete context;
}

} // namespace vx::egl
