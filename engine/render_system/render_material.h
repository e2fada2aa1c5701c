#pragma once

#include "engine/foundation/shared_object.h"
#include "engine/geometry/core_material.h"
#include "engine/render_system/surface_shader.h"
#include "engine/renderer/renderer.h"
#include "engine/renderer/resource.h"
#include "engine/renderer/shader.h"

#include <vector>

namespace vx::render {

class RenderSystem;

// The GPU-ready values a surface shader is drawn with: one value per variable of the shader's
// table, in table order, made from a core material whose named values override the shader's
// defaults. The values are written while the material is NotReady (possibly on another worker)
// and read by drawing only once it is Ready.
class Material : public gpu::Resource {
public:
	using Resource::Resource;

	void delete_shared() override { delete this; }
	// Loading has ended, and so have the surface shader's programs and every texture's loading.
	bool IsReady() const override;

	// Takes the core material's surface shader ("@core/surfaces/default.isl" for none) through the
	// render system's cache and fills the values once it has loaded, also on a material that was
	// Ready before. A shader that cannot be loaded or has no variables leaves the material Failed,
	// with an error. True unless the render system or the core material is missing.
	bool Create(RenderSystem *system, const core::Material *material);
	// Not cached, Ready at once: this material's name, surface shader and values (textures shared).
	Material *Clone() const;
	const shared_ptr<SurfaceShader> &GetSurfaceShader() const { return surface_shader; }
	// NotReady, then every value rebuilt from the shader's defaults once it has loaded. No shader
	// leaves the material Failed.
	void SetSurfaceShader(shared_ptr<SurfaceShader> shader);
	// The slot of the first of the current shader's variables of that name; null when none.
	gpu::ShaderValue *FindValue(const char *name);
	const std::vector<gpu::ShaderValue> &GetValues() const { return values; }

	// Whether drawing may read it: Ready, not Failed, with a surface shader.
	bool IsDrawable() const { return surface_shader && !IsFailed() && IsReady(); }

	std::vector<gpu::ShaderValue> values;
	shared_ptr<SurfaceShader> surface_shader;

private:
	friend struct MaterialFilling;

	// Every value from the core material's value of its variable's name, else the variable's default;
	// then Ready. Does nothing on a material whose filling is done.
	void Fill(gpu::Renderer *renderer, const core::Material *material);
	// The filling of the next Create must run even on a Ready material.
	void Refill() { SetNotReady(); }
};

// Converts a core value of the type into the slot: numbers and vectors (and any type past the
// textures) copy their four components, matrices leave the slot as it is, textures load their
// path through the renderer's texture cache (an empty path leaves the slot's texture).
void ResolveShaderValue(gpu::Renderer *renderer, gpu::ShaderValue &slot, core::ShaderType type,
                        const core::ShaderValue &value);

// Writes the material as a core material document to path, or to its own name when path is null,
// keeping the values of the document there that its shader does not know. False when the
// material has no surface shader or variables, or the document cannot be written.
bool SaveRenderMaterial(const Material &material, const char *path = nullptr);

} // namespace vx::render
