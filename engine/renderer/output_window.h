#pragma once

#include "engine/foundation/shared_object.h"
#include "engine/foundation/string.h"
#include "engine/math/vector2.h"
#include "engine/window/window.h"

namespace vx::gpu {

// A window the renderer presents into. The last release deletes it at once; its native window
// goes only through the renderer's FreeOutputWindow.
class Window : public shared_object {
public:
	virtual vx::Window::Handle GetHandle() const = 0;
	// The drawable area.
	virtual iVector2 GetOutputSize() const = 0;
	// The client area.
	virtual iVector2 GetSize() const = 0;
	// Requests a repaint.
	virtual void Invalidate() = 0;
	virtual void SetTitle(const string &title) = 0;
	bool IsOpen() const { return GetHandle() != nullptr; }
};

} // namespace vx::gpu
