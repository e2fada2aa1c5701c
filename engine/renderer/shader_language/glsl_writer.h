#pragma once

#include "engine/foundation/string.h"

#include <cstdint>

namespace vx::core {
class Shader;
}

namespace vx::egl {

// GLSL dialects of the generator.
enum GlslProfile : int32_t { GlslProfile120 = 0, GlslProfile330 = 1, GlslProfileES100 = 2 };

// The GLSL type of a shader-language type ("sampler2D"); "invalid_type" outside the enumeration.
const char *GetGlslTypeName(uint32_t type);

// Appends the two GLSL texts of the program's first variant to vertex and pixel. The variant's
// global texts gain the declarations of its stage variables, so a program is converted once.
// False only for a profile other than 0, 1 and 2 (logged); a program without variants gets empty
// stages.
bool ConvertShaderToGLSL(core::Shader &shader, string &vertex, string &pixel, int32_t profile);

} // namespace vx::egl
