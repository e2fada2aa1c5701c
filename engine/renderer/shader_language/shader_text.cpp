/*
 * Turns shader-script text into numbers and cleans it up. The two number readers scan by hand,
 * accept the longest fitting prefix and ignore the rest, so neither reports an error: text without
 * a number reads as 0. The float reader collects its prefix into a string and leaves the
 * conversion to from_chars, which does not depend on the locale.
 */
#include "engine/renderer/shader_language/shader_text.h"

#include <charconv>
#include <cmath>
#include <string>

namespace vx::core {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

} // namespace

int32_t ReadShaderInt(std::string_view text) {
	size_t i = 0;
	const bool negative = i < text.size() && text[i] == '-';
	if (negative)
		++i;
	// Unsigned arithmetic makes overflow wrap instead of being undefined: "4294967295" comes out
	// as -1.
	uint32_t value = 0;
	for (; i < text.size() && IsDigit(text[i]); ++i)
		value = value * 10u + uint32_t(text[i] - '0');
	return int32_t(negative ? 0u - value : value);
}

float ReadShaderFloat(std::string_view text) {
	// The accepted prefix, with a comma turned into the point that from_chars reads.
	std::string number;
	size_t i = 0;
	if (i < text.size() && text[i] == '-')
		number += text[i++];
	for (; i < text.size() && IsDigit(text[i]); ++i)
		number += text[i];
	if (i < text.size() && (text[i] == '.' || text[i] == ',')) {
		number += '.';
		for (++i; i < text.size() && IsDigit(text[i]); ++i)
			number += text[i];
	}
	if (i < text.size() && text[i] == 'e') {
		size_t j = i + 1;
		std::string exponent = "e";
		if (j < text.size() && (text[j] == '-' || text[j] == '+'))
			exponent += text[j++];
		const size_t digits = j;
		for (; j < text.size() && IsDigit(text[j]); ++j)
			exponent += text[j];
		// An "e" with no digit after it is dropped together with its sign, so "2e+" reads as 2.
		if (j > digits)
			number += exponent;
	}
	double value = 0;
	const std::from_chars_result result = std::from_chars(number.data(), number.data() + number.size(), value);
	if (result.ec == std::errc::result_out_of_range) {
		// Too large or too small for a double: its sign and magnitude decide.
		const bool negative = !number.empty() && number[0] == '-';
		const bool tiny = number.find("e-") != std::string::npos;
		value = tiny ? 0.0 : HUGE_VAL;
		if (negative)
			value = -value;
	} else if (result.ec != std::errc()) {
		// Reached when no digit was collected, as for "", "-" or "+1", since a leading plus ends
		// the prefix at once.
		value = 0;
	}
	return float(value);
}

std::string CleanShaderText(std::string_view text) {
	std::string out;
	out.reserve(text.size());
	// Control characters go first, so spaces next to them are then trimmed too; inner spaces stay.
	for (char c : text)
		if (c != '\t' && c != '\r' && c != '\n')
			out += c;
	const size_t first = out.find_first_not_of(' ');
	if (first == std::string::npos)
		return {};
	const size_t last = out.find_last_not_of(' ');
	return out.substr(first, last - first + 1);
}

} // namespace vx::core
