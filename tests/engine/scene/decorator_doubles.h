#pragma once

// What decorator tests draw with: a ready geometry of one display list that draws in the opaque
// pass and casts shadows, without GPU buffers, and the count of records a gathering appends.

#include "engine/math/frustum_planes.h"
#include "engine/render_system/render_geometry.h"
#include "engine/render_system/render_material.h"
#include "engine/render_system/render_primitive.h"
#include "engine/render_system/surface_shader.h"

#include <cstdint>

namespace vx::render {

struct SurfaceShaderTestAccess {
	static void SetDrawState(SurfaceShader &surface, uint8_t state) { surface.draw_state = state; }
};

} // namespace vx::render

namespace vx::test {

// A cube of the given half size around the origin.
inline render::sGeometry RecordedGeometry(float half = 0.5f) {
	shared_ptr<render::SurfaceShader> surface(new render::SurfaceShader(string("surface")));
	render::SurfaceShaderTestAccess::SetDrawState(*surface, render::SurfaceShader::CastShadow);
	surface->SetReady();
	shared_ptr<render::Material> material(new render::Material(string("material")));
	material->SetSurfaceShader(surface);
	render::sGeometry geometry(new render::Geometry("recorded"));
	geometry->bounds = MinMax(Vector3(-half, -half, -half), Vector3(half, half, half));
	geometry->materials.resize(1);
	geometry->materials[0] = material;
	geometry->display_lists.resize(1);
	geometry->display_lists[0].index_count = 36;
	geometry->display_lists[0].bounds = geometry->bounds;
	geometry->display_lists[0].material = material;
	geometry->SetReady();
	return geometry;
}

// The records one gathering appends, over every pass.
inline uint32_t RecordCount(const render::PrimitiveLists &lists) {
	uint32_t count = 0;
	for (const auto &list : lists.primitives)
		count += list.size();
	return count;
}

inline uint32_t GatheredCount(render::IRenderable &renderable, const FrustumPlanes &planes, const Matrix4 &view,
                              render::IRenderable::Context context = render::IRenderable::ContextDefault) {
	render::PrimitiveLists lists;
	renderable.GetRenderPrimitives(planes, view, planes, view, lists, context);
	const uint32_t count = RecordCount(lists);
	lists.Clear();
	return count;
}

} // namespace vx::test
