/*
 * Checks SHA-1 against known digests, both as lowercase hex text and as 20 raw bytes. Generated
 * byte patterns cover lengths around the block limits, and standard messages cover a short, a very
 * long and an empty input.
 */
#include "engine/foundation/sha1.h"

#include <gtest/gtest.h>

#include <string>

namespace {

vx::ByteArray pattern_bytes(uint32_t count) {
	vx::ByteArray bytes;
	bytes.resize(count);
	// Gives 3, 10, 17 and so on; the sequence repeats only after 256 bytes, so swapped or skipped
	// blocks change the digest.
	for (uint32_t i = 0; i < count; ++i)
		bytes[i] = static_cast<char>((i * 7 + 3) % 256);
	return bytes;
}

// Reference digests of the bytes (i * 7 + 3) mod 256, around the padding boundaries.
TEST(Sha1, DigestTextAroundPaddingBoundaries) {
	struct Case {
		uint32_t length;
		const char *digest;
	};
	// Padding needs one marker byte and 8 length bytes in a 64-byte block. 55 + 1 + 8 = 64 just
	// fits, while 56 needs a second block; 119 and 120 repeat this one block later.
	const Case cases[] = {
	    {0, "da39a3ee5e6b4b0d3255bfef95601890afd80709"},    {1, "9842926af7ca0a8cca12604f945414f07b01e13d"},
	    {55, "ddf57317ef34bfee3b6df83d359098930eb278bc"},   {56, "a0d492bb0fc889d0eca3bc137066ab6f4f74f369"},
	    {63, "c55856749bef509bdfe6bfebfc7bf4e793e82132"},   {64, "bede92be29c3874e1b54ddc77988d606fc857a8e"},
	    {65, "b05a80522b053d6dc7e0a517d0e70212c7dad11f"},   {119, "504e27376a6e0f0dba8295b85cb25dc4dfa17d23"},
	    {120, "82134b02fb3f702491be9bed581eeab59334acb2"},  {128, "a09133e6730ffe899efb70204cb5646cd5dc24ee"},
	    {1000, "4231a8a50a10fa9758db8ec71fdef855b751048a"},
	};
	for (const Case &c : cases) {
		const vx::string text = vx::SHA1ToHexString(pattern_bytes(c.length));
		EXPECT_STREQ(text.c_str(), c.digest) << c.length << " bytes";
	}
}

TEST(Sha1, RawDigestOfStandardMessages) {
	unsigned char digest[20];
	vx::SHA1(reinterpret_cast<const unsigned char *>("abc"), 3, digest);
	const unsigned char abc[20] = {0xa9, 0x99, 0x3e, 0x36, 0x47, 0x06, 0x81, 0x6a, 0xba, 0x3e,
	                               0x25, 0x71, 0x78, 0x50, 0xc2, 0x6c, 0x9c, 0xd0, 0xd8, 0x9d};
	EXPECT_EQ(std::string(reinterpret_cast<char *>(digest), 20), std::string(reinterpret_cast<const char *>(abc), 20));

	const std::string million(1000000, 'a');
	vx::ByteArray bytes;
	bytes.resize(static_cast<uint32_t>(million.size()));
	std::copy(million.begin(), million.end(), bytes.data());
	EXPECT_STREQ(vx::SHA1ToHexString(bytes).c_str(), "34aa973cd4c4daa4f61eeb2bdbad27316534016f");

	unsigned char empty[20];
	// A negative length with a null pointer counts as the empty message.
	vx::SHA1(nullptr, -5, empty);
	EXPECT_STREQ(vx::SHA1ToHexString(vx::ByteArray()).c_str(), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
	EXPECT_EQ(empty[0], 0xda);
	EXPECT_EQ(empty[19], 0x09);
}

} // namespace
