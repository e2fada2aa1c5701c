#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

namespace vx {

// Enumerations are read and written at their storage width: 1, 2 or 4 bytes, zero-extended when
// read and cut to the low bytes when written.
template <class E>
using EnumStorageWord =
    std::conditional_t<sizeof(E) == 1, uint8_t, std::conditional_t<sizeof(E) == 2, uint16_t, uint32_t>>;

template <class E> uint32_t ReadEnumStorage(const void *object) {
	static_assert(sizeof(E) == 1 || sizeof(E) == 2 || sizeof(E) == 4, "enumerations are 1, 2 or 4 bytes wide");
	EnumStorageWord<E> word;
	std::memcpy(&word, object, sizeof(word));
	return word;
}

template <class E> void WriteEnumStorage(void *object, uint32_t value) {
	static_assert(sizeof(E) == 1 || sizeof(E) == 2 || sizeof(E) == 4, "enumerations are 1, 2 or 4 bytes wide");
	const EnumStorageWord<E> word = static_cast<EnumStorageWord<E>>(value);
	std::memcpy(object, &word, sizeof(word));
}

} // namespace vx
