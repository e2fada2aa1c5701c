/*
 * Works out how much a light has faded with distance, and sets the renderer's world, view and
 * projection matrices, the first two together with their inverses.
 */
#include "engine/renderer/light_fade.h"
#include "engine/renderer/renderer.h"

#include <algorithm>
#include <cmath>

namespace vx::gpu {

// With range 90 and margin 10, the result is 1 up to distance 90, 0.5 at 95 and 0 from 100 on.
float LightFade(const Matrix4 &light, const Matrix4 &camera, float range, float fade_margin) {
	if (!(range > 0))
		return 1;
	const float distance = (light.GetTranslation() - camera.GetTranslation()).Len();
	const float reach = range + fade_margin;
	float f = (distance - 0.9f * reach) / (0.1f * reach);
	// An infinite range gives NaN here, which clamp would pass through; it counts as no fade.
	if (std::isnan(f))
		f = 0;
	return 1 - std::clamp(f, 0.0f, 1.0f);
}

void Renderer::SetWorldMatrix(const Matrix4 &m) {
	world_matrix = m;
	inverse_world_matrix = m.InversedFast();
}

void Renderer::SetViewMatrix(const Matrix4 &m) {
	view_matrix = m;
	inverse_view_matrix = m.InversedFast();
}

void Renderer::SetIdentityMatrices() {
	SetWorldMatrix(Matrix4::Identity);
	SetViewMatrix(Matrix4::Identity);
	projection_matrix = Matrix44::Identity;
}

void Renderer::Set2DMatrices(bool y_up) {
	SetWorldMatrix(Matrix4::Identity);
	SetViewMatrix(Matrix4::Identity);
	const fRect r = GetViewport();
	Matrix44 m{};
	// In a viewport 800 wide, x 0 lands at -1 and x 800 at 1.
	m.e[0] = 2 / (r.ex - r.sx);
	m.e[3] = -1;
	m.e[5] = (y_up ? 2 : -2) / (r.ey - r.sy);
	m.e[7] = y_up ? -1 : 1;
	// Every 2D depth lands inside the clip range around its middle.
	m.e[10] = 0.0001f;
	m.e[11] = 0.5f;
	m.e[15] = 1;
	projection_matrix = m;
}

Vector2 Renderer::GetAspectRatio() const { return Vector2(viewport.GetWidth() / viewport.GetHeight(), 1.0f); }

} // namespace vx::gpu
