#pragma once

#include <cstdint>

namespace vx {

// The NBIN image: "NBIN", a 32-bit body length, the body (the root's elements), then the string
// dictionary (NUL-terminated strings). An element is a 16-bit name index, a type byte and the
// type's payload; every integer is little-endian and nothing is aligned.
namespace nbin {

constexpr char magic[4] = {'N', 'B', 'I', 'N'};
constexpr uint32_t header_size = 8;
// Name index and type byte.
constexpr uint32_t element_head_size = 3;

enum ElementType : uint8_t {
	TypeScope = 0,
	TypeBool = 1,
	TypeInt = 2,
	TypeUnsignedInt = 3,
	TypeFloat = 4,
	TypeString = 5,
	TypeBlob = 6,
};

// Indices 0 to 65534 fit the 16-bit fields; writer and reader both stop at this many strings, so
// every image the writer saves can be loaded again.
constexpr uint32_t max_dictionary_strings = 65535;

} // namespace nbin
} // namespace vx
