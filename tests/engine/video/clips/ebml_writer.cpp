/*
 * Serializes EBML elements into a growing byte vector as id, size and body. The typed methods turn
 * their value into bytes, numbers in big-endian order, then call Id and Body in that order. Body
 * writes the size ahead of the data, so a body must be complete before it is added.
 */
#include "tests/engine/video/clips/ebml_writer.h"

#include <cstring>

namespace vx::test {

// Values must stay below 2^56 - 1, the limit of eight bytes. 126 becomes 0xFE; 127 would be all
// ones in one byte, so it becomes 0x40 0x7F.
Bytes EbmlWriter::VarInt(uint64_t value) {
	int length = 1;
	// n bytes hold 7n bits; all ones is reserved for "unknown size".
	while (length < 8 && value >= (uint64_t(1) << (7 * length)) - 1)
		++length;
	Bytes out(length);
	for (int i = length - 1; i >= 0; --i, value >>= 8)
		out[i] = uint8_t(value);
	out[0] |= uint8_t(0x80 >> (length - 1));
	return out;
}

// The ids already contain their length marker, so they go out as plain big-endian bytes, not
// through VarInt.
void EbmlWriter::Id(uint32_t id) {
	int length = id > 0xFFFFFF ? 4 : id > 0xFFFF ? 3 : id > 0xFF ? 2 : 1;
	for (int i = length - 1; i >= 0; --i)
		bytes.push_back(uint8_t(id >> (8 * i)));
}

void EbmlWriter::Body(const uint8_t *data, size_t size) {
	const Bytes length = VarInt(size);
	bytes.insert(bytes.end(), length.begin(), length.end());
	bytes.insert(bytes.end(), data, data + size);
}

void EbmlWriter::Unsigned(uint32_t id, uint64_t value) {
	uint8_t big_endian[8];
	int length = 1;
	while (length < 8 && (value >> (8 * length)) != 0)
		++length;
	for (int i = 0; i < length; ++i)
		big_endian[i] = uint8_t(value >> (8 * (length - 1 - i)));
	Id(id);
	Body(big_endian, length);
}

void EbmlWriter::Signed(uint32_t id, int64_t value) {
	uint8_t big_endian[8];
	// -100 fits one byte, 0x9C; 128 needs two, 0x00 0x80, since 0x80 alone would read as -128.
	int length = 1;
	// The shortest two's complement form whose top bit still carries the sign.
	while (length < 8 && (value < -(int64_t(1) << (8 * length - 1)) || value >= (int64_t(1) << (8 * length - 1))))
		++length;
	for (int i = 0; i < length; ++i)
		big_endian[i] = uint8_t(uint64_t(value) >> (8 * (length - 1 - i)));
	Id(id);
	Body(big_endian, length);
}

void EbmlWriter::Float(uint32_t id, double value) {
	uint64_t raw;
	std::memcpy(&raw, &value, sizeof(raw));
	uint8_t big_endian[8];
	for (int i = 0; i < 8; ++i)
		big_endian[i] = uint8_t(raw >> (8 * (7 - i)));
	Id(id);
	Body(big_endian, 8);
}

void EbmlWriter::String(uint32_t id, const std::string &value) {
	Id(id);
	Body(reinterpret_cast<const uint8_t *>(value.data()), value.size());
}

void EbmlWriter::Binary(uint32_t id, const Bytes &value) {
	Id(id);
	Body(value.data(), value.size());
}

} // namespace vx::test
