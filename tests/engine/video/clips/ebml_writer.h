#pragma once

// A small EBML writer for the test clips: elements are built in memory, children before their
// parent, so every size is known and written in its shortest form.

#include <cstdint>
#include <string>
#include <vector>

namespace vx::test {

using Bytes = std::vector<uint8_t>;

class EbmlWriter {
public:
	// The element ids the clips use.
	enum Id : uint32_t {
		Ebml = 0x1A45DFA3,
		EbmlVersion = 0x4286,
		EbmlReadVersion = 0x42F7,
		EbmlMaxIdLength = 0x42F2,
		EbmlMaxSizeLength = 0x42F3,
		DocType = 0x4282,
		DocTypeVersion = 0x4287,
		DocTypeReadVersion = 0x4285,
		Segment = 0x18538067,
		Info = 0x1549A966,
		TimecodeScale = 0x2AD7B1,
		Duration = 0x4489,
		MuxingApp = 0x4D80,
		WritingApp = 0x5741,
		Tracks = 0x1654AE6B,
		TrackEntry = 0xAE,
		TrackNumber = 0xD7,
		TrackUid = 0x73C5,
		TrackType = 0x83,
		DefaultDuration = 0x23E383,
		CodecId = 0x86,
		CodecPrivate = 0x63A2,
		Video = 0xE0,
		PixelWidth = 0xB0,
		PixelHeight = 0xBA,
		Audio = 0xE1,
		SamplingFrequency = 0xB5,
		Channels = 0x9F,
		Cluster = 0x1F43B675,
		Timecode = 0xE7,
		SimpleBlock = 0xA3,
		BlockGroup = 0xA0,
		Block = 0xA1,
		ReferenceBlock = 0xFB,
	};

	void Unsigned(uint32_t id, uint64_t value);
	void Signed(uint32_t id, int64_t value);
	void Float(uint32_t id, double value);
	void String(uint32_t id, const std::string &value);
	void Binary(uint32_t id, const Bytes &value);
	// An element whose body another writer built.
	void Master(uint32_t id, const EbmlWriter &body) { Binary(id, body.bytes); }

	const Bytes &GetBytes() const { return bytes; }
	size_t GetSize() const { return bytes.size(); }

	// The shortest EBML variable-size integer that holds the value (not the reserved all-ones
	// pattern of its length).
	static Bytes VarInt(uint64_t value);

private:
	void Id(uint32_t id);
	void Body(const uint8_t *data, size_t size);

	Bytes bytes;
};

} // namespace vx::test
