#pragma once

#include "engine/foundation/array.h"
#include "engine/foundation/string.h"

#include <cstdint>

namespace vx {

// The SHA-1 digest (FIPS 180-1) of length bytes; a negative length counts as 0.
void SHA1(const unsigned char *data, int32_t length, unsigned char digest[20]);
// The digest of the array's bytes as 40 lower-case hexadecimal characters.
string SHA1ToHexString(const array<char> &data);

} // namespace vx
