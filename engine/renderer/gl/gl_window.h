#pragma once

#include "engine/renderer/output_window.h"

namespace vx::egl {

// An output window over one window-layer record, which it frees when deleted.
class Window : public gpu::Window {
public:
	explicit Window(vx::Window *record) : record(record) {}
	~Window() override;

	vx::Window::Handle GetHandle() const override { return GetWindowHandle(record); }
	iVector2 GetOutputSize() const override { return GetSize(); }
	iVector2 GetSize() const override;
	void Invalidate() override {}
	// Queued on the rendering worker, which owns the window.
	void SetTitle(const string &title) override;

	vx::Window *GetRecord() const { return record; }

private:
	vx::Window *record;
};

} // namespace vx::egl
