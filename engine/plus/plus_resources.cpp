#include "engine/plus/plus.h"
#include "engine/render_system/render_geometry.h"
#include "engine/render_system/render_material.h"

namespace vx {

// The caches keep what they hand out, so the temporary reference can drop before returning.
render::Material *Plus::LoadMaterial(const char *path) {
	if (!render_system)
		return nullptr;
	return render_system->LoadMaterial(path, true).get();
}

render::Geometry *Plus::LoadGeometry(const char *path) {
	if (!render_system)
		return nullptr;
	return render_system->LoadGeometry(path, true).get();
}

// Counted: a geometry made outside the cache may have no other holder once its conversion ran.
render::sGeometry Plus::CreateGeometry(core::Geometry *geometry, bool use_cache) {
	if (!render_system)
		return nullptr;
	return render_system->CreateGeometry(geometry, use_cache);
}

} // namespace vx
