/*
 * Converts between UTF-8 bytes, code points and 16-bit units. The lead byte alone decides how long
 * a sequence is, and counting, decoding and the cut-short test share that rule, so they step
 * through a text alike. The whole-text conversions drop a last sequence that the NUL cuts short,
 * whereas utf8_decode returns the part it has. The conversions to string and 16-bit array measure
 * first, allocate once and then write.
 */
#include "engine/foundation/utf8.h"

namespace vx {

namespace {

// Stray continuation bytes (0x80 to 0xBF) and leads from 0xF8 up count as one byte, so a scan
// still moves forward and they decode to their own value.
uint32_t sequence_length(unsigned char lead) {
	if (lead >= 0xF0 && lead <= 0xF7)
		return 4;
	if (lead >= 0xE0 && lead <= 0xEF)
		return 3;
	if (lead >= 0xC0 && lead <= 0xDF)
		return 2;
	return 1;
}

// True when the sequence at text is cut short by the NUL.
bool cut_short(const char *text, uint32_t length) {
	for (uint32_t i = 1; i < length; ++i)
		if (!text[i])
			return true;
	return false;
}

} // namespace

uint32_t utf8_decode(const char *text, uint32_t &code_point) {
	const unsigned char lead = static_cast<unsigned char>(text[0]);
	const uint32_t length = sequence_length(lead);
	if (length == 1) {
		code_point = lead;
		return 1;
	}
	static const unsigned char lead_bits[] = {0, 0, 0xC0, 0xE0, 0xF0};
	// XOR strips the length marker from the lead, and 0x80 from each following byte: C3 A9 gives
	// 3, then 3 * 64 + 0x29 = 0xE9.
	uint32_t value = lead ^ lead_bits[length];
	uint32_t i = 1;
	// A NUL ends the sequence early, so that callers stepping by the result stay inside the text.
	for (; i < length && text[i]; ++i)
		value = (value << 6) | (static_cast<unsigned char>(text[i]) ^ 0x80u);
	code_point = value;
	return i;
}

uint32_t utf8_encode(uint32_t code_point, char *out) {
	if (code_point > 0x10FFFF)
		code_point = 0xFFFD;
	if (code_point < 0x80) {
		out[0] = static_cast<char>(code_point);
		return 1;
	}
	if (code_point < 0x800) {
		out[0] = static_cast<char>(0xC0 | (code_point >> 6));
		out[1] = static_cast<char>(0x80 | (code_point & 0x3F));
		return 2;
	}
	// U+20AC becomes E2 82 AC: the top 4 bits, the middle 6 and the low 6.
	if (code_point < 0x10000) {
		out[0] = static_cast<char>(0xE0 | (code_point >> 12));
		out[1] = static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
		out[2] = static_cast<char>(0x80 | (code_point & 0x3F));
		return 3;
	}
	out[0] = static_cast<char>(0xF0 | (code_point >> 18));
	out[1] = static_cast<char>(0x80 | ((code_point >> 12) & 0x3F));
	out[2] = static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
	out[3] = static_cast<char>(0x80 | (code_point & 0x3F));
	return 4;
}

uint32_t utf8_length(const char *text) {
	uint32_t count = 0;
	if (!text)
		return 0;
	while (*text) {
		const uint32_t length = sequence_length(static_cast<unsigned char>(*text));
		if (cut_short(text, length))
			break;
		text += length;
		++count;
	}
	return count;
}

void utf8_to_codepoints(const char *text, vector<unsigned int> &out) {
	if (!text)
		return;
	while (*text) {
		if (cut_short(text, sequence_length(static_cast<unsigned char>(*text))))
			break;
		uint32_t code_point = 0;
		text += utf8_decode(text, code_point);
		out.push_back(code_point);
	}
}

array<char16_t> utf8_to_wchar(const string &text) {
	array<char16_t> result;
	if (!text.c_str())
		return result;
	// Counts complete sequences only, so the loop below decodes exactly that many and stops before
	// a cut-short tail. An empty text still gets its terminating 0.
	const uint32_t count = utf8_length(text.c_str());
	if (!result.resize(count + 1))
		return result;
	const char *p = text.c_str();
	for (uint32_t i = 0; i < count; ++i) {
		uint32_t code_point = 0;
		p += utf8_decode(p, code_point);
		// U+1F600 is stored as 0xF600.
		result[i] = static_cast<char16_t>(code_point);
	}
	result[count] = 0;
	return result;
}

string wchar_to_utf8(const char16_t *text) {
	string result;
	if (!text)
		return result;
	// These sizes must match what utf8_encode writes below, or the buffer overruns. A 16-bit unit
	// stays below 0x10000, so 3 bytes are the most it needs.
	uint32_t length = 0;
	for (const char16_t *p = text; *p; ++p)
		length += *p < 0x80 ? 1 : *p < 0x800 ? 2 : 3;
	if (length == 0 || !result.allocate(length + 1))
		return result;
	char *out = result.data();
	for (const char16_t *p = text; *p; ++p)
		out += utf8_encode(*p, out);
	*out = 0;
	return result;
}

} // namespace vx
