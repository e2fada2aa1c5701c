#include "engine/imgui/debugger_switch.h"
#include "engine/input/input_system.h"
#include "engine/math/projection.h"
#include "engine/plus/controller_input.h"
#include "engine/plus/plus.h"

namespace vx {

namespace {

// F10 released at the last input update while the left Ctrl and Alt keys are down.
bool DebuggerChordSeen() {
	const input::Device *keyboard = Keyboard();
	return keyboard && keyboard->WasReleased(input::Device::KeyF10) && keyboard->IsDown(input::Device::KeyLAlt) &&
	       keyboard->IsDown(input::Device::KeyLCtrl);
}

// The degrees of a field of view as radians, in the engine's single-precision steps.
float DegreesToRadians(float degrees) { return degrees * 0.0055555557f * 3.1415927f; }

} // namespace

render::RenderSystem *Plus::FlushTarget() const {
	if (render_system)
		return render_system.get();
	return render_system_async ? render_system_async->GetRenderSystem() : nullptr;
}

void Plus::Clear(const Color &color) {
	if (renderer_async)
		renderer_async->Clear(color, 1.f, gpu::Renderer::ClearAll);
}

void Plus::Commit3D() {
	render::RenderSystem *system = FlushTarget();
	if (!renderer_async || !system)
		return;
	renderer_async->SetViewMatrix(camera_matrix);
	renderer_async->SetProjectionMatrix(camera_projection);
	engine_3d.Flush(*system);
	held_3d.ReleaseAfterQueuedDraw();
}

void Plus::Commit2D() {
	render::RenderSystem *system = FlushTarget();
	if (!renderer_async || !system)
		return;
	renderer_async->EnableDepthWrite(false);
	renderer_async->EnableDepthTest(false);
	renderer_async->Set2DMatrices(!origin_top_left);
	// With y down the 2D projection mirrors the winding.
	renderer_async->SetCullFunc(origin_top_left ? gpu::Renderer::CullBack : gpu::Renderer::CullFront);
	engine_2d.Flush(*system);
	held_2d.ReleaseAfterQueuedDraw();
	renderer_async->EnableDepthTest(true);
	renderer_async->EnableDepthWrite(true);
}

void Plus::Flip() {
	if (!renderer_async)
		return;
	renderer_async->DrawFrame();
	if (render_system_async) {
		Commit3D();
		Commit2D();
	}
	renderer_async->ShowFrame();
	renderer_async->UpdateOutputWindow();
	// The script's next frame begins once this one is shown. The shown frame updates the input
	// devices and switches the GUI frame on the rendering worker: a script running ahead would see
	// one update's key edges and mouse moves in several frames, or miss those of an update it slept
	// across, and build its GUI windows several times into one GUI frame.
	renderer_async->Fence().wait();
	if (gpu::Window *window = renderer ? renderer->GetCurrentOutputWindow() : nullptr) {
		const iVector2 size = window->GetSize();
		screen_width = size.x;
		screen_height = size.y;
		renderer_async->SetViewport(fRect(0, 0, float(size.x), float(size.y)));
	}
	if (DebuggerChordSeen())
		SetEnableDebugger(!GetEnableDebugger());
}

void Plus::SetCamera3D(float x, float y, float z, float rx, float ry, float rz, float fov, float znear, float zfar) {
	camera_matrix = Matrix4::TransformationMatrix(Vector3(x, y, z), Vector3(rx, ry, rz));
	const float zoom = FovToZoomFactor(DegreesToRadians(fov));
	const fRect viewport = renderer ? renderer->GetViewport() : fRect();
	const float width = viewport.ex - viewport.sx, height = viewport.ey - viewport.sy;
	// An empty viewport (a minimised window, no renderer) would make the projection infinite.
	const float aspect = width > 0 && height > 0 ? width / height : 1.f;
	camera_projection = ComputePerspectiveProjectionMatrix(znear, zfar, zoom, Vector2(aspect, 1));
}

void Plus::SetCamera3D(const Matrix4 &camera, const Matrix44 &projection) {
	camera_matrix = camera;
	camera_projection = projection;
}

bool Plus::IsAppEnded(AppEndCondition flags) const {
	if ((flags & EndOnEscapePressed) && KeyPress(input::Device::KeyEscape))
		return true;
	if (flags & EndOnDefaultWindowClosed) {
		// A missing window, or a missing renderer, counts as closed.
		const gpu::Window *window = renderer_async ? renderer_async->GetDefaultOutputWindow()
		                            : renderer     ? renderer->GetDefaultOutputWindow()
		                                           : nullptr;
		if (!window || !window->IsOpen())
			return true;
	}
	return false;
}

} // namespace vx
