/*
 * Turns a core material into an array of shader values, one per variable of a surface shader, and
 * writes such an array back to a document. Create and SetSurfaceShader mark the material NotReady,
 * swap the shader and park a MaterialFilling on it; the filling later runs Fill, which rebuilds
 * the array and marks the material Ready. That state guards the array, so drawing asks for it
 * before reading. FindValue and SaveRenderMaterial match values to variables by index.
 */
#include "engine/render_system/render_material.h"

#include "engine/foundation/format.h"
#include "engine/foundation/log.h"
#include "engine/foundation/stored_call.h"
#include "engine/geometry/material_document.h"
#include "engine/render_system/render_system.h"
#include "engine/renderer/resource_ready.h"

#include <cstring>

namespace vx::render {

// The filling parked on a surface shader until it has loaded; it keeps both materials alive.
struct MaterialFilling : stored_call_rval<void> {
	MaterialFilling(Material *material, const core::Material *core, gpu::Renderer *renderer)
	    : material(material), core(const_cast<core::Material *>(core)), renderer(renderer) {}
	void Run() override {
		detail::complete_with(future, [this] { material->Fill(renderer.get(), core.get()); });
		material = nullptr;
		core = nullptr;
		renderer = nullptr;
	}
	shared_ptr<Material> material;
	shared_ptr<core::Material> core;
	shared_ptr<gpu::Renderer> renderer;
};

bool Material::IsReady() const {
	// The material's own state comes first: until it is Ready, Fill may be rewriting the values on
	// another worker, and the loop below must not walk them.
	if (!Resource::IsReady())
		return false;
	if (surface_shader && !surface_shader->IsReady())
		return false;
	// Fill marks the material Ready without waiting for the textures it requested, so their
	// loading is checked here.
	for (const gpu::ShaderValue &value : values)
		if (value.texture && !value.texture->IsReady())
			return false;
	return true;
}

void ResolveShaderValue(gpu::Renderer *renderer, gpu::ShaderValue &slot, core::ShaderType type,
                        const core::ShaderValue &value) {
	if (type == core::ShaderMatrix3 || type == core::ShaderMatrix4)
		return;
	if (core::IsTextureShaderType(type)) {
		// The renderer is null when SetSurfaceShader found no render system; the slot then keeps
		// the texture it had.
		if (!value.GetPath().empty() && renderer)
			slot.texture = renderer->LoadTexture(value.GetPath().c_str(), true);
		return;
	}
	std::memcpy(slot.components, value.GetComponents(), sizeof(slot.components));
}

void Material::Fill(gpu::Renderer *renderer, const core::Material *material) {
	// Asks the base class, not the override: a filled material whose textures are still loading is
	// not ready by the override and would be filled a second time.
	if (Resource::IsReady())
		return;
	const core::ShaderVariableTable *table = surface_shader ? surface_shader->variables.get() : nullptr;
	if (!table || surface_shader->IsFailed()) {
		error(format("Render material '%1' has no surface shader variables to fill").arg(GetName()).c_str());
		values.clear();
		SetFailed();
		return;
	}
	// Rebuilt whole: slots of an earlier shader would not match this one's variables.
	const uint32_t count = table->variables.size();
	values.assign(count, gpu::ShaderValue());
	for (uint32_t i = 0; i < count; ++i) {
		const core::ShaderVariable *variable = table->variables[i];
		// Without a core material every variable takes its default. If one names only the second
		// of three variables, slot 1 takes its value and slots 0 and 2 the defaults; a variable
		// with no default keeps its fresh slot.
		const core::MaterialValue *own =
		    material ? const_cast<core::Material *>(material)->GetValue(variable->name.c_str()) : nullptr;
		if (own)
			ResolveShaderValue(renderer, values[i], own->GetType(), own->GetValue());
		else if (variable->value)
			ResolveShaderValue(renderer, values[i], variable->type, *variable->value);
	}
	SetReady();
}

bool Material::Create(RenderSystem *system, const core::Material *material) {
	if (!system || !material)
		return false;
	debug(format("Create render material '%1'").arg(GetName()).c_str());
	const char *path = material->GetShader().empty() ? "@core/surfaces/default.isl" : material->GetShader().c_str();
	shared_ptr<SurfaceShader> shader = system->LoadSurfaceShader(path, true);
	// Comes before the shader is swapped: Fill returns at once on a material still marked Ready,
	// and drawing could pair the new shader with the old values.
	Refill();
	surface_shader = shader;
	if (!shader) {
		error(format("Render material '%1' cannot load its surface shader '%2'").arg(GetName()).arg(path).c_str());
		values.clear();
		SetFailed();
		return true;
	}
	gpu::RunWhenResourceReady(shader.get(), new MaterialFilling(this, material, system->GetRenderer()));
	return true;
}

Material *Material::Clone() const {
	Material *copy = new Material(GetName());
	copy->surface_shader = surface_shader;
	copy->values = values;
	copy->SetReady();
	return copy;
}

void Material::SetSurfaceShader(shared_ptr<SurfaceShader> shader) {
	SetNotReady();
	surface_shader = shader;
	if (!shader) {
		error(format("Render material '%1' is given no surface shader").arg(GetName()).c_str());
		values.clear();
		SetFailed();
		return;
	}
	RenderSystem *system = GetRenderSystem();
	gpu::RunWhenResourceReady(shader.get(),
	                          new MaterialFilling(this, nullptr, system ? system->GetRenderer() : nullptr));
}

gpu::ShaderValue *Material::FindValue(const char *name) {
	const core::ShaderVariableTable *table = surface_shader ? surface_shader->variables.get() : nullptr;
	if (!table || !name)
		return nullptr;
	// The sizes can differ between a shader swap and the end of its filling, so the scan stops at
	// the shorter: no values and five variables give null. The pointer handed out is good only
	// until the values are rebuilt.
	const uint32_t count = std::min<uint32_t>(uint32_t(values.size()), table->variables.size());
	for (uint32_t i = 0; i < count; ++i)
		if (std::strcmp(table->variables[i]->name.c_str(), name) == 0)
			return &values[i];
	return nullptr;
}

bool SaveRenderMaterial(const Material &material, const char *path) {
	const SurfaceShader *shader = material.GetSurfaceShader().get();
	const core::ShaderVariableTable *table = shader ? shader->variables.get() : nullptr;
	if (!table) {
		error(format("Render material '%1' has no surface shader to save").arg(material.GetName()).c_str());
		return false;
	}
	// The document there first, so that values the shader does not know are kept.
	shared_ptr<core::Material> core(core::LoadCoreMaterial(material.GetName().c_str()));
	if (!core)
		core = new core::Material;
	core->SetShader(shader->GetName().c_str());
	const uint32_t count = std::min<uint32_t>(uint32_t(material.values.size()), table->variables.size());
	for (uint32_t i = 0; i < count; ++i) {
		const core::ShaderVariable *variable = table->variables[i];
		core::MaterialValue *value = core->GetValue(variable->name.c_str());
		if (!value)
			value = core->AddValue(variable->name.c_str(), variable->type);
		if (!value)
			return false;
		value->SetType(variable->type);
		const gpu::ShaderValue &slot = material.values[i];
		if (core::IsTextureShaderType(variable->type)) {
			// A slot without a texture is saved as an empty path rather than left out: Fill then
			// finds the value and does not fall back to the shader's default texture.
			value->GetValue().SetPath(slot.texture ? slot.texture->GetName() : string());
		} else if (variable->type != core::ShaderMatrix3 && variable->type != core::ShaderMatrix4) {
			core::ShaderValue &data = value->GetValue();
			// The four components go back as the raw words that ResolveShaderValue copied in,
			// whatever the variable's type.
			data.SetUnsigned4(slot.components[0], slot.components[1], slot.components[2], slot.components[3]);
		}
	}
	return core::SaveCoreMaterial(path ? path : material.GetName().c_str(), core.get());
}

} // namespace vx::render
