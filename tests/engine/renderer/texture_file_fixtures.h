#pragma once

// DDS and PVR files built byte by byte for the readers' tests.

#include <cstdint>
#include <cstring>
#include <vector>

namespace vx::test {

using Bytes = std::vector<uint8_t>;

inline void PutLittleEndian32(Bytes &bytes, size_t offset, uint32_t value) {
	for (int i = 0; i < 4; ++i)
		bytes[offset + i] = uint8_t(value >> (8 * i));
}

constexpr uint32_t FourCC(const char (&code)[5]) {
	return uint32_t(uint8_t(code[0])) | uint32_t(uint8_t(code[1])) << 8 | uint32_t(uint8_t(code[2])) << 16 |
	       uint32_t(uint8_t(code[3])) << 24;
}

// The header fields a DDS reader looks at; a 2D file by default.
struct DdsHeader {
	uint32_t flags = 0x1007;
	uint32_t width = 4, height = 4, depth = 0, mip_count = 0;
	uint32_t pixel_flags = 0x4, four_cc = 0, bit_count = 0;
	uint32_t caps = 0x1000, caps2 = 0;
};

// A 5 x 3 picture of that pixel format: odd sides, so that rows and blocks do not divide evenly.
inline DdsHeader DdsHeader5x3(uint32_t pixel_flags, uint32_t four_cc, uint32_t bit_count) {
	DdsHeader h;
	h.pixel_flags = pixel_flags;
	h.four_cc = four_cc;
	h.bit_count = bit_count;
	h.width = 5;
	h.height = 3;
	return h;
}

constexpr uint32_t dds_mip_count_flag = 0x20000;
constexpr uint32_t dds_all_faces = 0xFC00;

// The 128 bytes of magic and header, followed by the data.
inline Bytes DdsFile(const DdsHeader &h, const Bytes &data = {}) {
	Bytes bytes(128 + data.size(), 0);
	std::memcpy(bytes.data(), "DDS ", 4);
	PutLittleEndian32(bytes, 4, 124);
	PutLittleEndian32(bytes, 8, h.flags);
	PutLittleEndian32(bytes, 12, h.height);
	PutLittleEndian32(bytes, 16, h.width);
	PutLittleEndian32(bytes, 24, h.depth);
	PutLittleEndian32(bytes, 28, h.mip_count);
	PutLittleEndian32(bytes, 76, 32);
	PutLittleEndian32(bytes, 80, h.pixel_flags);
	PutLittleEndian32(bytes, 84, h.four_cc);
	PutLittleEndian32(bytes, 88, h.bit_count);
	PutLittleEndian32(bytes, 108, h.caps);
	PutLittleEndian32(bytes, 112, h.caps2);
	if (!data.empty())
		std::memcpy(bytes.data() + 128, data.data(), data.size());
	return bytes;
}

// The legacy 52-byte header, followed by the data.
inline Bytes PvrFile(uint32_t code, uint32_t width, uint32_t height, uint32_t mip_count, uint32_t data_size,
                     const Bytes &data = {}) {
	Bytes bytes(52 + data.size(), 0);
	PutLittleEndian32(bytes, 0, 52);
	PutLittleEndian32(bytes, 4, height);
	PutLittleEndian32(bytes, 8, width);
	PutLittleEndian32(bytes, 12, mip_count);
	PutLittleEndian32(bytes, 16, code | 0x8000);
	PutLittleEndian32(bytes, 20, data_size);
	std::memcpy(bytes.data() + 44, "PVR!", 4);
	PutLittleEndian32(bytes, 48, 1);
	if (!data.empty())
		std::memcpy(bytes.data() + 52, data.data(), data.size());
	return bytes;
}

// Bytes that differ from one position to the next.
inline Bytes Pattern(size_t size, uint8_t seed = 3) {
	Bytes bytes(size);
	for (size_t i = 0; i < size; ++i)
		bytes[i] = uint8_t(i * 7 + seed);
	return bytes;
}

} // namespace vx::test
