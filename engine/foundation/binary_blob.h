#pragma once

#include "engine/foundation/array.h"

#include <cstdint>

namespace vx {

// Growable byte buffer with one cursor for reading and writing. The capacity grows in whole 8 KB
// blocks, to the next multiple of 8192 strictly above the bytes needed or to half as much again as
// it was, whichever is larger (so that appending n bytes costs O(n) whatever the pieces), and only
// shrinks by Free.
// Values are stored little-endian without alignment. Reads past the data size return 0 and leave
// the cursor alone; failed growth leaves the blob unchanged and reports false.
class BinaryBlob {
public:
	BinaryBlob() = default;
	BinaryBlob(const BinaryBlob &other);
	BinaryBlob &operator=(const BinaryBlob &other);
	// Moves hand the bytes over without copying them; the source is left empty.
	BinaryBlob(BinaryBlob &&other) noexcept;
	BinaryBlob &operator=(BinaryBlob &&other) noexcept;

	uint64_t GetDataSize() const { return data_size; }
	uint64_t GetCursor() const { return cursor; }
	uint64_t GetCapacity() const { return storage.count(); }
	char *GetData() { return storage.data(); }
	const char *GetData() const { return storage.data(); }

	bool SetCursor(uint64_t position);
	void Reset();
	void Free();
	bool Grow(uint64_t n);
	// Advances the cursor over n bytes filled directly in the storage.
	bool Commit(uint64_t n);
	bool Write(const void *bytes, uint64_t count);

	bool WriteByte(int8_t value) { return Write(&value, sizeof(value)); }
	bool WriteShort(int16_t value) { return Write(&value, sizeof(value)); }
	bool WriteInt(int32_t value) { return Write(&value, sizeof(value)); }
	bool WriteUnsignedByte(uint8_t value) { return Write(&value, sizeof(value)); }
	bool WriteUnsignedShort(uint16_t value) { return Write(&value, sizeof(value)); }
	bool WriteUnsignedInt(uint32_t value) { return Write(&value, sizeof(value)); }
	bool WriteFloat(float value) { return Write(&value, sizeof(value)); }

	int8_t ReadByte() { return Read<int8_t>(); }
	int16_t ReadShort() { return Read<int16_t>(); }
	int32_t ReadInt() { return Read<int32_t>(); }
	uint8_t ReadUnsignedByte() { return Read<uint8_t>(); }
	uint16_t ReadUnsignedShort() { return Read<uint16_t>(); }
	uint32_t ReadUnsignedInt() { return Read<uint32_t>(); }
	float ReadFloat() { return Read<float>(); }

	// Positioned reads move the cursor to the position without growing, then read.
	int8_t ReadByteAt(uint64_t position) { return ReadAt<int8_t>(position); }
	int16_t ReadShortAt(uint64_t position) { return ReadAt<int16_t>(position); }
	int32_t ReadIntAt(uint64_t position) { return ReadAt<int32_t>(position); }
	uint8_t ReadUnsignedByteAt(uint64_t position) { return ReadAt<uint8_t>(position); }
	uint16_t ReadUnsignedShortAt(uint64_t position) { return ReadAt<uint16_t>(position); }
	uint32_t ReadUnsignedIntAt(uint64_t position) { return ReadAt<uint32_t>(position); }
	float ReadFloatAt(uint64_t position) { return ReadAt<float>(position); }

	// Positioned writes move the cursor as SetCursor does, then write; nothing is written when the
	// storage cannot grow to the position.
	bool WriteByteAt(int8_t value, uint64_t position) { return SetCursor(position) && WriteByte(value); }
	bool WriteShortAt(int16_t value, uint64_t position) { return SetCursor(position) && WriteShort(value); }
	bool WriteIntAt(int32_t value, uint64_t position) { return SetCursor(position) && WriteInt(value); }
	bool WriteUnsignedByteAt(uint8_t value, uint64_t position) {
		return SetCursor(position) && WriteUnsignedByte(value);
	}
	bool WriteUnsignedShortAt(uint16_t value, uint64_t position) {
		return SetCursor(position) && WriteUnsignedShort(value);
	}
	bool WriteUnsignedIntAt(uint32_t value, uint64_t position) {
		return SetCursor(position) && WriteUnsignedInt(value);
	}
	bool WriteFloatAt(float value, uint64_t position) { return SetCursor(position) && WriteFloat(value); }

	// count values from the cursor; when fewer remain, the whole values that remain. The cursor
	// advances past the values read.
	array<int8_t> ReadBytes(uint32_t count) { return ReadMany<int8_t>(count); }
	array<int16_t> ReadShorts(uint32_t count) { return ReadMany<int16_t>(count); }
	array<int32_t> ReadInts(uint32_t count) { return ReadMany<int32_t>(count); }
	array<uint8_t> ReadUnsignedBytes(uint32_t count) { return ReadMany<uint8_t>(count); }
	array<uint16_t> ReadUnsignedShorts(uint32_t count) { return ReadMany<uint16_t>(count); }
	array<uint32_t> ReadUnsignedInts(uint32_t count) { return ReadMany<uint32_t>(count); }
	array<float> ReadFloats(uint32_t count) { return ReadMany<float>(count); }

	bool WriteBytes(const array<int8_t> &values) { return WriteMany(values); }
	bool WriteShorts(const array<int16_t> &values) { return WriteMany(values); }
	bool WriteInts(const array<int32_t> &values) { return WriteMany(values); }
	bool WriteUnsignedBytes(const array<uint8_t> &values) { return WriteMany(values); }
	bool WriteUnsignedShorts(const array<uint16_t> &values) { return WriteMany(values); }
	bool WriteUnsignedInts(const array<uint32_t> &values) { return WriteMany(values); }
	bool WriteFloats(const array<float> &values) { return WriteMany(values); }

private:
	// Makes the capacity exceed end, growing as the class comment says; a refused geometric step
	// falls back to the blocks needed.
	bool Reserve(uint64_t end);
	bool Readable(uint64_t width) const { return data_size >= cursor && data_size - cursor >= width; }
	void CopyOut(void *target, uint64_t width);

	template <class T> T Read() {
		T value{};
		if (Readable(sizeof(T)))
			CopyOut(&value, sizeof(T));
		return value;
	}
	template <class T> T ReadAt(uint64_t position) {
		cursor = position;
		return Read<T>();
	}
	template <class T> array<T> ReadMany(uint32_t count) {
		// Only values the data holds are made: a count asked of an empty blob allocates nothing.
		const uint64_t remaining = data_size >= cursor ? (data_size - cursor) / sizeof(T) : 0;
		if (remaining < count)
			count = uint32_t(remaining);
		array<T> values;
		if (count && values.resize(count))
			CopyOut(values.data(), uint64_t(count) * sizeof(T));
		return values;
	}
	template <class T> bool WriteMany(const array<T> &values) {
		return Write(values.data(), uint64_t(values.count()) * sizeof(T));
	}

	ByteArray storage;
	uint64_t data_size = 0;
	uint64_t cursor = 0;
};

// nx * ny * nz without wrapping: a product past 64 bits saturates.
uint64_t FloatVolumeCount(unsigned int nx, unsigned int ny, unsigned int nz);
ByteArray BinaryBlobToByteArray(const BinaryBlob &blob);
BinaryBlob BinaryBlobFromByteArray(const ByteArray &bytes);
// Blurs nx * ny * nz floats stored from the blob's first byte in place: a 3-tap mean along x, then
// y, then z, each pass ascending and leaving the first and last element of its axis alone. A blob
// whose data holds fewer floats than that is left alone, with an error.
void BinaryBlobBlur3d(BinaryBlob &blob, unsigned int nx, unsigned int ny, unsigned int nz);

} // namespace vx
