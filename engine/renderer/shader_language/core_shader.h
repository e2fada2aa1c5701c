#pragma once

#include "engine/foundation/array_list.h"
#include "engine/foundation/shared_object.h"
#include "engine/foundation/string.h"
#include "engine/renderer/shader_language/shader_type.h"
#include "engine/renderer/shader_language/shader_value.h"

#include <cstdint>
#include <memory>

namespace vx::core {

// A variable that the users of a program set (a uniform in GLSL).
struct ShaderVariable {
	string name;
	// Free text for editors ("color").
	string hint;
	ShaderType type = ShaderNoType;
	SamplerState sampler;
	// The declared default; null when its text did not read, which consumers treat as zero.
	std::unique_ptr<ShaderValue> value;
};

// The variables of a program in declaration order; the index is the GPU side's slot. Shared by the
// clones of a program's variants and by its compiled GPU program, and not changed after parsing.
class ShaderVariableTable : public shared_object {
public:
	auto_array_list<ShaderVariable *> variables;
};

// An input or output of the stages of one variant.
struct ShaderStageVariable {
	enum Direction : uint8_t { In = 0, Out = 1 };

	string name;
	ShaderType type = ShaderNoType;
	// Index = stage; a value passes from the vertex to the pixel stage by default.
	uint8_t direction[ShaderStageCount] = {Out, In};
};

// One vertex and pixel stage pair of a program.
class ShaderVariant {
public:
	// Declarations and functions placed before the entry point, per stage.
	string global[ShaderStageCount];
	// The body of the entry point, per stage.
	string source[ShaderStageCount];
	// In order of first declaration; names are unique.
	auto_array_list<ShaderStageVariable *> variables;

	// The variable of exactly this name (which keeps its type), else a new one appended.
	ShaderStageVariable *FindOrAddVariable(const char *name, ShaderType type);
	// Adds the source's variables in order and copies their directions.
	void ImportVariables(const ShaderVariant &source_variant);
};

// A program of the shader language as parsed: variables, variants and surface settings.
class Shader : public shared_object {
public:
	// Bits of the surface set.
	enum Surface : uint16_t {
		Skinned = 0x0001,
		Terrain = 0x0002,
		AlphaBlending = 0x0100,
		AdditiveBlending = 0x0200,
		NoDepthWrite = 0x0400,
		NoDepthTest = 0x0800,
		AlphaTest = 0x1000,
		DoubleSided = 0x2000,
		CastShadow = 0x4000,
		ReceiveShadow = 0x8000,
		DefaultSurface = CastShadow | ReceiveShadow
	};

	Shader();

	// Adds what the text declares to this program; false when a block failed (what came before it
	// stays applied).
	bool Parse(const char *text);
	// The target takes this program's name and variable table and a deep copy of the variant; the
	// index must be below the variant count.
	void CloneVariant(Shader &target, uint32_t index) const;

	string name;
	shared_ptr<ShaderVariableTable> variables;
	auto_array_list<ShaderVariant *> variants;
	uint16_t surface = DefaultSurface;
	// The alpha test's threshold times 255.
	uint8_t alpha_threshold = 128;
};

} // namespace vx::core
