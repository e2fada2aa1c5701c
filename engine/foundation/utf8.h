#pragma once

#include "engine/foundation/array.h"
#include "engine/foundation/string.h"
#include "engine/foundation/vector.h"

#include <cstdint>

// UTF-8 and UTF-16 conversions. Nothing is validated: malformed input decodes to whatever its
// lead bytes say, but no conversion reads past the terminating NUL.
namespace vx {

// Decodes the sequence at text; returns its byte length (1 to 4).
uint32_t utf8_decode(const char *text, uint32_t &code_point);
// Writes 1 to 4 bytes to out (room for 4 needed); code points above 0x10FFFF become U+FFFD.
uint32_t utf8_encode(uint32_t code_point, char *out);
// Number of code points up to the NUL.
uint32_t utf8_length(const char *text);
// Appends the code points of the text.
void utf8_to_codepoints(const char *text, vector<unsigned int> &out);

// 16-bit units, NUL-terminated, one unit per code point (cut to its low 16 bits, no surrogate pairs).
array<char16_t> utf8_to_wchar(const string &text);
// Each 16-bit unit is encoded on its own, so a surrogate pair becomes two 3-byte sequences.
string wchar_to_utf8(const char16_t *text);

} // namespace vx
