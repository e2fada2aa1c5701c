#include "engine/scene/overlays/simple_graphic_scene_overlay.h"

#include "engine/font/raster_font.h"
#include "engine/render_system/render_geometry.h"
#include "engine/render_system/render_system.h"
#include "engine/renderer/renderer.h"
#include "engine/renderer/texture.h"

#include <mutex>
#include <utility>

namespace vx::core {

using Held = std::lock_guard<critical_section>;

SimpleGraphicSceneOverlay::SimpleGraphicSceneOverlay(bool is_2d)
    : SceneOverlay("vx::core::SimpleGraphicSceneOverlay"), is_2d(is_2d) {}

SimpleGraphicSceneOverlay::~SimpleGraphicSceneOverlay() = default;

void SimpleGraphicSceneOverlay::SetIs2DOverlay(const bool &value) {
	Defer(&SimpleGraphicSceneOverlay::CommitSetIs2DOverlay, bool(value));
}

uint32_t SimpleGraphicSceneOverlay::GetHeldCount() const {
	Held held_lock(lock);
	return uint32_t(held.size());
}

void SimpleGraphicSceneOverlay::Hold(shared_object *resource) { held.emplace_back(resource); }

void SimpleGraphicSceneOverlay::Line(float x1, float y1, float z1, float x2, float y2, float z2, const Color &color1,
                                     const Color &color2) {
	engine.Line(x1, y1, z1, x2, y2, z2, color1, color2);
}

void SimpleGraphicSceneOverlay::Triangle(float x1, float y1, float z1, float x2, float y2, float z2, float x3, float y3,
                                         float z3, const Color &color1, const Color &color2, const Color &color3) {
	engine.Triangle(x1, y1, z1, x2, y2, z2, x3, y3, z3, color1, color2, color3);
}

void SimpleGraphicSceneOverlay::Text(float x, float y, float z, const char *text, const Color &color,
                                     render::RasterFont *font, float size) {
	if (!text)
		return;
	Held held_lock(lock);
	if (font)
		Hold(font);
	engine.Text(x, y, z, text, color, font, size);
}

void SimpleGraphicSceneOverlay::Quad(float x1, float y1, float z1, float x2, float y2, float z2, float x3, float y3,
                                     float z3, float x4, float y4, float z4, float u0, float v0, float u1, float v1,
                                     gpu::Texture *texture, const Color &color1, const Color &color2,
                                     const Color &color3, const Color &color4) {
	Held held_lock(lock);
	if (texture)
		Hold(texture);
	engine.Quad(x1, y1, z1, x2, y2, z2, x3, y3, z3, x4, y4, z4, u0, v0, u1, v1, texture, color1, color2, color3,
	            color4);
}

void SimpleGraphicSceneOverlay::Geometry(float x, float y, float z, float rx, float ry, float rz, float sx, float sy,
                                         float sz, render::Geometry *geometry) {
	if (!geometry)
		return;
	Held held_lock(lock);
	Hold(geometry);
	engine.Geometry(x, y, z, rx, ry, rz, sx, sy, sz, geometry);
}

void SimpleGraphicSceneOverlay::Draw(render::RenderSystem &render_system) {
	std::vector<shared_ptr<shared_object>> drawn;
	{
		Held held_lock(lock);
		engine.SetTextSnapping(is_2d);
		if (gpu::Renderer *renderer = render_system.GetRenderer())
			DrawWith(render_system, *renderer);
		else
			engine.Draw(&render_system); // logs that nothing can draw, and drops the batches
		drawn.swap(held);
	}
	// The last references go here, outside the lock: a resource's release may take locks of its own.
}

void SimpleGraphicSceneOverlay::DrawWith(render::RenderSystem &render_system, gpu::Renderer &renderer) {
	// The camera's matrices come back for whatever the frame draws after the overlay.
	const Matrix4 world = renderer.GetWorldMatrix(), view = renderer.GetViewMatrix();
	const Matrix44 projection = renderer.GetProjectionMatrix();
	if (is_2d)
		renderer.Set2DMatrices(true);
	else
		renderer.SetWorldMatrix(Matrix4::Identity);
	// Overlay shapes show whichever way they wind, as a script draws them, and hide behind what is
	// nearer whatever comparison the frame's passes left; the state cache then forgets the culling
	// it believes set, so the next cached draw sets its own.
	renderer.EnableCulling(false);
	renderer.SetDepthFunc(gpu::Renderer::DepthLess);
	engine.Draw(&render_system);
	renderer.EnableCulling(true);
	render_system.GetRenderStateCache().Reset();
	renderer.SetWorldMatrix(world);
	renderer.SetViewMatrix(view);
	renderer.SetProjectionMatrix(projection);
}

} // namespace vx::core
