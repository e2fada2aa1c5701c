/*
 * Sets, saves and restores the camera state of a frame. The matrices, viewport and clipping
 * rectangle live in the renderer, while the eye and the frustum planes live in the render system,
 * so both halves have to change together for culling to match what is drawn.
 */
#include "engine/render_system/render_system.h"

namespace vx::render {

Vector2 RenderSystem::GetViewportToInternalResolutionRatio() const {
	if (!HasRenderer("GetViewportToInternalResolutionRatio"))
		return Vector2(0, 0);
	const fRect viewport = renderer->GetViewport();
	return Vector2((viewport.ex - viewport.sx) / float(internal_resolution.x),
	               (viewport.ey - viewport.sy) / float(internal_resolution.y));
}

void RenderSystem::SetView(const Matrix4 &view, const Matrix44 &projection, Eye view_eye) {
	if (!HasRenderer("SetView"))
		return;
	eye = view_eye;
	renderer->SetViewMatrix(view);
	renderer->SetProjectionMatrix(projection);
	// The view is the camera's world transform, so its inverse takes world space to camera space
	// and the planes come out in world space.
	frustum_planes = BuildFrustumPlanesFromMatrix(projection * view.InversedFast());
}

ViewState RenderSystem::GetViewState() const {
	if (!HasRenderer("GetViewState"))
		return ViewState();
	ViewState state;
	state.viewport = renderer->GetViewport();
	state.clipping = renderer->GetClippingRect();
	state.view = renderer->GetViewMatrix();
	state.projection = renderer->GetProjectionMatrix();
	state.frustum_planes = frustum_planes;
	state.eye = eye;
	return state;
}

void RenderSystem::SetViewState(const ViewState &state) {
	if (!HasRenderer("SetViewState"))
		return;
	renderer->SetViewport(state.viewport);
	renderer->SetClippingRect(state.clipping);
	renderer->SetViewMatrix(state.view);
	renderer->SetProjectionMatrix(state.projection);
	// The saved planes belong to the saved matrices, so they are put back as they were and not
	// built again.
	frustum_planes = state.frustum_planes;
	eye = state.eye;
}

} // namespace vx::render
