#pragma once

#include <cstdint>

namespace vx::gpu {

enum ValueType : uint8_t {
	ValueByte = 0,
	ValueUByte = 1,
	ValueShort = 2,
	ValueUShort = 3,
	ValueInt = 4,
	ValueUInt = 5,
	ValueFloat = 6,
	// Stored and handed to the graphics API as a 32-bit float.
	ValueHalfFloat = 7,
	ValueLast = 8
};

enum PrimitiveType : uint8_t { PrimitiveLine = 0, PrimitiveTriangle = 1, PrimitiveLast = 2 };

// Bytes of one component; 0 for a value that is no type.
inline uint32_t GetValueTypeSize(uint32_t type) {
	constexpr uint8_t sizes[ValueLast] = {1, 1, 2, 2, 4, 4, 4, 4};
	return type < ValueLast ? sizes[type] : 0;
}

} // namespace vx::gpu
