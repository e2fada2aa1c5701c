#pragma once

#include "engine/foundation/shared_object.h"
#include "engine/render_system/surface_shader.h"
#include "engine/renderer/resource.h"
#include "engine/renderer/shader.h"

#include <vector>

namespace vx::render {

// The GPU-ready values a surface shader is drawn with: one value per variable of the shader's
// table, in table order. Its values are written while it is NotReady (possibly on another worker)
// and only read once it is Ready.
class Material : public gpu::Resource {
public:
	using Resource::Resource;

	SurfaceShader *GetSurfaceShader() const { return surface_shader.get(); }
	const std::vector<gpu::ShaderValue> &GetValues() const { return values; }

	// Whether drawing may read it: Ready, not Failed, with a surface shader.
	bool IsDrawable() const { return GetState() == Ready && surface_shader; }

	shared_ptr<SurfaceShader> surface_shader;
	std::vector<gpu::ShaderValue> values;
};

} // namespace vx::render
