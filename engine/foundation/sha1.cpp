/*
 * Computes SHA-1 over bytes already in memory. Both public functions go through digest_bytes,
 * which feeds whole 64-byte blocks to process_block, then one or two padded blocks built on the
 * stack, and writes the five state words out big-endian. The state is local to each call, so
 * concurrent calls do not disturb each other.
 */
#include "engine/foundation/sha1.h"

#include <cstddef>
#include <cstring>

namespace vx {

namespace {

// bits must be 1 to 31: at 0 the right shift by 32 would be undefined.
uint32_t rotate_left(uint32_t value, int bits) { return (value << bits) | (value >> (32 - bits)); }

void process_block(uint32_t state[5], const unsigned char *block) {
	uint32_t w[80];
	for (int i = 0; i < 16; ++i)
		w[i] = (uint32_t(block[4 * i]) << 24) | (uint32_t(block[4 * i + 1]) << 16) | (uint32_t(block[4 * i + 2]) << 8) |
		       uint32_t(block[4 * i + 3]);
	for (int i = 16; i < 80; ++i)
		w[i] = rotate_left(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);

	uint32_t a = state[0], b = state[1], c = state[2], d = state[3], e = state[4];
	for (int i = 0; i < 80; ++i) {
		uint32_t f, k;
		if (i < 20) {
			f = (b & c) | (~b & d);
			k = 0x5A827999;
		} else if (i < 40) {
			f = b ^ c ^ d;
			k = 0x6ED9EBA1;
		} else if (i < 60) {
			f = (b & c) | (b & d) | (c & d);
			k = 0x8F1BBCDC;
		} else {
			f = b ^ c ^ d;
			k = 0xCA62C1D6;
		}
		const uint32_t t = rotate_left(a, 5) + f + e + k + w[i];
		e = d;
		d = c;
		c = rotate_left(b, 30);
		b = a;
		a = t;
	}
	// Adding to the previous state chains the blocks, so they must be processed in order.
	state[0] += a;
	state[1] += b;
	state[2] += c;
	state[3] += d;
	state[4] += e;
}

// Sizes are 64-bit here so that arrays of 2^31 bytes or more are hashed whole.
void digest_bytes(const unsigned char *data, uint64_t length, unsigned char digest[20]) {
	uint32_t state[5] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};
	uint64_t done = 0;
	for (; length - done >= 64; done += 64)
		process_block(state, data + done);

	// Padding: 0x80, zeros, then the length in bits, big-endian, in the last 8 bytes.
	unsigned char tail[128] = {};
	const size_t rest = static_cast<size_t>(length - done);
	// data may be null when the length is 0, and memcpy must not get a null pointer.
	if (rest)
		std::memcpy(tail, data + done, rest);
	tail[rest] = 0x80;
	// The 0x80 byte and the length take 9 bytes: a rest of 55 fills 64 exactly, 56 needs a second
	// block.
	const size_t tail_size = rest + 9 > 64 ? 128 : 64;
	const uint64_t bits = length * 8;
	for (int i = 0; i < 8; ++i)
		tail[tail_size - 1 - i] = static_cast<unsigned char>(bits >> (8 * i));
	process_block(state, tail);
	if (tail_size == 128)
		process_block(state, tail + 64);

	for (int i = 0; i < 5; ++i)
		for (int j = 0; j < 4; ++j)
			digest[4 * i + j] = static_cast<unsigned char>(state[i] >> (24 - 8 * j));
}

} // namespace

void SHA1(const unsigned char *data, int32_t length, unsigned char digest[20]) {
	// Null data is hashed as an empty message, whatever length says.
	digest_bytes(data, length > 0 && data ? static_cast<uint64_t>(length) : 0, digest);
}

string SHA1ToHexString(const array<char> &data) {
	unsigned char digest[20];
	const unsigned char *bytes = reinterpret_cast<const unsigned char *>(data.data());
	digest_bytes(bytes, bytes ? data.count() : 0, digest);
	static const char digits[] = "0123456789abcdef";
	char text[41];
	for (int i = 0; i < 20; ++i) {
		// High half first: 0xA7 becomes "a7".
		text[2 * i] = digits[digest[i] >> 4];
		text[2 * i + 1] = digits[digest[i] & 15];
	}
	text[40] = 0;
	return string(text);
}

} // namespace vx
