#pragma once

#include "engine/window/window.h"

namespace vx::egl {

// One OpenGL 3.3 core context with a private hidden 1x1 surface, on which it is made current
// when no window is given: no thread ever needs a window that another thread presents to.
struct Context;

// A context for the window's pixel format. With share, the new context shares every object of
// share and never binds the window. Null, with the reason logged, on failure.
Context *CreateContext(vx::Window *window, bool debug, Context *share);
// Makes the context current on the window on this thread; false when the window has no surface.
bool AttachWindow(Context *context, vx::Window *window);
// Null context: none current on this thread. Null window: the context's own surface. A thread
// that ends with a context current lets go of it, so that another thread can take it.
bool MakeCurrent(Context *context, vx::Window *window);
// True when the context is current on this thread.
bool IsCurrent(const Context *context);
// The same answer, without asking SDL while this thread made the context current through these
// functions and nothing since may have changed it (see gl_binding_epoch.h). Code that makes
// contexts current with SDL's own calls must call AdvanceGlBindingEpoch after.
bool IsKnownCurrent(const Context *context);
// True when any context is current on this thread.
bool HasCurrentContext();
void SwapWindow(vx::Window *window);
// True when this thread's current context draws into the window.
bool IsCurrentOn(vx::Window *window);
// False when the driver has no swap-interval control.
bool HasSwapInterval(const Context *context);
void SetSwapInterval(Context *context, bool enable);
// Releases the thread's current context, deletes the GL context, its surface and the record.
void DestroyContext(Context *context);

} // namespace vx::egl
