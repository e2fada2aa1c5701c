#pragma once

// Small readers shared by the value text form, the parser and the GLSL writer.

#include <cstdint>
#include <string>
#include <string_view>

namespace vx::core {

// An optional "-" and decimal digits, stopping at the first other character; no digits read 0.
// Wraps to 32 bits instead of overflowing.
int32_t ReadShaderInt(std::string_view text);
// An optional "-", digits, a fraction after "." or ",", an exponent after "e"; stops at the first
// other character.
float ReadShaderFloat(std::string_view text);
// Deletes every tab, CR and LF, then cuts leading and trailing spaces.
std::string CleanShaderText(std::string_view text);

} // namespace vx::core
