/*
 * Builds and copies the parsed form of a program: variants collect stage variables by name, and a
 * clone shares the variable table while holding its own copy of one variant's texts and stage
 * variables.
 */
#include "engine/renderer/shader_language/core_shader.h"

namespace vx::core {

ShaderStageVariable *ShaderVariant::FindOrAddVariable(const char *name, ShaderType type) {
	for (ShaderStageVariable *variable : variables)
		if (variable->name == name)
			return variable;
	ShaderStageVariable *variable = new ShaderStageVariable;
	variable->name = name;
	variable->type = type;
	variables.push_back(variable);
	return variable;
}

void ShaderVariant::ImportVariables(const ShaderVariant &source_variant) {
	for (const ShaderStageVariable *from : source_variant.variables) {
		ShaderStageVariable *to = FindOrAddVariable(from->name.c_str(), from->type);
		// Directions are overwritten even for a name already present, while its type stays as
		// first declared.
		to->direction[ShaderVertexStage] = from->direction[ShaderVertexStage];
		to->direction[ShaderPixelStage] = from->direction[ShaderPixelStage];
	}
}

Shader::Shader() : variables(new ShaderVariableTable) { variants.reserve(4); }

void Shader::CloneVariant(Shader &target, uint32_t index) const {
	if (index >= variants.size())
		return;
	target.name = name;
	// Shared, so both programs use the same slots; the copied variant's texts can still change
	// without touching this program.
	target.variables = variables;
	const ShaderVariant *from = variants[index];
	ShaderVariant *copy = new ShaderVariant;
	for (uint32_t stage = 0; stage < ShaderStageCount; ++stage) {
		copy->global[stage] = from->global[stage];
		copy->source[stage] = from->source[stage];
	}
	for (const ShaderStageVariable *variable : from->variables)
		copy->variables.push_back(new ShaderStageVariable(*variable));
	target.variants.push_back(copy);
}

} // namespace vx::core
