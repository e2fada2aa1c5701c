/*
 * Translates shader types to keywords and back. Lookup, naming and reflection all read one keyword
 * table, so a type has the same spelling in scripts and in the registry.
 */
#include "engine/renderer/shader_language/shader_type.h"

#include "engine/reflection/type_registration.h"
#include "engine/reflection/type_registry.h"

#include <cstring>

namespace vx::core {
namespace {

// Indexed by the ShaderType value, so the order must follow the enumerators: "vec3" sits at index
// 5, ShaderVector3.
constexpr const char *keywords[ShaderTypeCount] = {"none", "int",  "uint",  "float", "vec2",    "vec3",     "vec4",
                                                   "mat3", "mat4", "tex2D", "tex3D", "texCube", "texShadow"};

} // namespace

const char *GetShaderTypeKeyword(uint32_t type) { return type < ShaderTypeCount ? keywords[type] : ""; }

string GetShaderTypeName(uint32_t type) { return string(GetShaderTypeKeyword(type)); }

bool FindShaderType(const char *keyword, size_t length, ShaderType &type) {
	// Lengths are compared first, so keyword needs no terminating zero and "vec" does not match
	// "vec2". "none" is found as well, giving ShaderNoType.
	for (uint32_t i = 0; i < ShaderTypeCount; ++i)
		if (std::strlen(keywords[i]) == length && std::memcmp(keywords[i], keyword, length) == 0) {
			type = ShaderType(i);
			return true;
		}
	return false;
}

string GetShaderStageName(uint32_t stage) { return string(stage == ShaderVertexStage ? "Vertex" : "Pixel"); }

void RegisterShaderTypes(TypeRegistry &registry) {
	EnumRegistration<ShaderType> enumeration = ReflectEnum<ShaderType>(registry, "vx::core::ShaderType");
	for (uint32_t i = 0; i < ShaderTypeCount; ++i)
		enumeration.Value(keywords[i], ShaderType(i));
}

} // namespace vx::core
