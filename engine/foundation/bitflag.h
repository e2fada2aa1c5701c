/*
 * Wraps a 32-bit mask so that flags can be combined and tested without casts at the call site.
 * Single flags and whole sets take parallel overloads that work on the same value. The type
 * parameter is only checked to be an integer or enumeration; it does not restrict which flag types
 * the methods accept.
 */
#pragma once

#include <cstdint>
#include <type_traits>

namespace vx {

template <class B>
concept flag_bits = std::is_integral_v<B> || std::is_enum_v<B>;

// A set of flag bits of an integer or enumeration type, kept in one 32-bit value.
template <class T> class bitflag {
	static_assert(flag_bits<T>, "bitflag holds integer or enumeration bits");

public:
	bitflag() = default;
	// Implicit, so a plain flag converts to a set. A negative value is sign-extended: int8_t -128
	// becomes 0xFFFFFF80.
	template <flag_bits B> bitflag(B bits) : value(uint32_t(bits)) {}
	bitflag(const bitflag &) = default;
	bitflag &operator=(const bitflag &) = default;

	uint32_t get() const { return value; }
	template <flag_bits B> void set(B bits, bool on) {
		if (on)
			raise(bits);
		else
			drop(bits);
	}
	template <flag_bits B> void raise(B bits) { value |= uint32_t(bits); }
	template <flag_bits B> void drop(B bits) { value &= ~uint32_t(bits); }
	void clear() { value = 0; }
	bool any() const { return value != 0; }
	bool none() const { return value == 0; }
	// True when any of the given bits is set.
	template <flag_bits B> bool test(B bits) const { return (value & uint32_t(bits)) != 0; }
	// One shared bit is enough, and an empty set on either side gives false.
	bool test(const bitflag &other) const { return (value & other.value) != 0; }

	template <flag_bits B> bitflag &operator|=(B bits) {
		value |= uint32_t(bits);
		return *this;
	}
	bitflag &operator|=(const bitflag &other) {
		value |= other.value;
		return *this;
	}
	template <flag_bits B> bitflag &operator&=(B bits) {
		value &= uint32_t(bits);
		return *this;
	}
	bitflag &operator&=(const bitflag &other) {
		value &= other.value;
		return *this;
	}
	bool operator==(const bitflag &other) const { return value == other.value; }

private:
	uint32_t value = 0;
};

} // namespace vx
