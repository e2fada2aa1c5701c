#pragma once

#include "engine/foundation/string.h"

#include <cstddef>
#include <cstdint>

namespace vx {
class TypeRegistry;
}

namespace vx::core {

// The value types of the shader language; the enumerator names are also the registered names.
enum ShaderType : uint8_t {
	ShaderNoType = 0,
	ShaderInt = 1,
	ShaderUInt = 2,
	ShaderFloat = 3,
	ShaderVector2 = 4,
	ShaderVector3 = 5,
	ShaderVector4 = 6,
	ShaderMatrix3 = 7,
	ShaderMatrix4 = 8,
	ShaderTexture2D = 9,
	ShaderTexture3D = 10,
	ShaderTextureCube = 11,
	ShaderTextureShadow = 12,
	ShaderTypeCount = 13
};

// Read by no part of the pipeline; kept for the scripts that pass it.
enum ShaderPrecision : uint8_t {
	ShaderDefaultPrecision = 0,
	ShaderLowPrecision = 1,
	ShaderMediumPrecision = 2,
	ShaderHighPrecision = 3
};

enum ShaderStage : uint8_t { ShaderVertexStage = 0, ShaderPixelStage = 1, ShaderStageCount = 2 };

inline bool IsTextureShaderType(uint32_t type) { return type >= ShaderTexture2D && type <= ShaderTextureShadow; }

// The language keyword ("vec3", "tex2D"); empty for a value outside the enumeration.
const char *GetShaderTypeKeyword(uint32_t type);
string GetShaderTypeName(uint32_t type);
// The type written with this keyword (case matters); false when no type has it.
bool FindShaderType(const char *keyword, size_t length, ShaderType &type);
// "Vertex" or "Pixel".
string GetShaderStageName(uint32_t stage);

// Registers "vx::core::ShaderType" with the thirteen keywords as its value names.
void RegisterShaderTypes(TypeRegistry &registry);

} // namespace vx::core
