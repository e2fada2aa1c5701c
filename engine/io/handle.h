#pragma once

#include "engine/foundation/array.h"
#include "engine/foundation/critical_section.h"
#include "engine/foundation/shared_object.h"

#include <cstddef>
#include <cstdint>

namespace vx {
class BinaryBlob;
}

namespace vx::io {

class Driver;

enum Mode { ModeRead = 0, ModeWrite = 1 };

// Names one file of one namespace (a host device and inode, a memory driver's record), so that two
// handles can be recognised as the same file whatever names opened them.
struct FileIdentity {
	const void *space = nullptr;
	uint64_t first = 0;
	uint64_t second = 0;

	bool operator==(const FileIdentity &other) const = default;
};
enum SeekRef : int { SeekStart = 0, SeekCurrent = 1, SeekEnd = 2 };

// An open file of one driver, owned by whoever opened it. Concrete handles close their file in
// their destructor (through their driver's Close); the base part only drops the driver.
class Handle {
public:
	explicit Handle(Driver *driver = nullptr);
	Handle(const Handle &) = delete;
	Handle &operator=(const Handle &) = delete;
	virtual ~Handle();

	// The size, found by seeking to the end; the position is restored. 0 when the file cannot seek.
	virtual uint64_t GetSize();
	virtual void Rewind();
	virtual bool IsEOF();
	// These four go to the driver with this handle: position or -1; 0 or -1; byte counts.
	virtual int64_t Tell();
	virtual int Seek(int64_t offset, SeekRef ref = SeekCurrent);
	virtual size_t Read(void *destination, size_t count);
	virtual size_t Write(const void *source, size_t count);
	// Writes the array's first count bytes (at most its count). A handle on a file kept in memory
	// may take the array over instead of copying it; the array is left empty either way.
	virtual size_t WriteTaking(ByteArray &bytes, size_t count);
	// Hands everything written to the file itself and checks that it got there; a replacement
	// (Driver::OpenReplacement) then takes the file's place. False when any byte written so far
	// was lost.
	virtual bool Commit();
	// False when the handle cannot tell which file it is.
	virtual bool Identify(FileIdentity &identity);

	Driver *GetDriver() const { return driver.get(); }

	// Machine byte order; a short read leaves 0 in the bytes not read.
	int8_t ReadByte() { return ReadValue<int8_t>(); }
	int16_t ReadShort() { return ReadValue<int16_t>(); }
	int32_t ReadInt() { return ReadValue<int32_t>(); }
	uint8_t ReadUnsignedByte() { return ReadValue<uint8_t>(); }
	uint16_t ReadUnsignedShort() { return ReadValue<uint16_t>(); }
	uint32_t ReadUnsignedInt() { return ReadValue<uint32_t>(); }
	float ReadFloat() { return ReadValue<float>(); }

	// Answer the byte count written.
	size_t WriteByte(int8_t value) { return Write(&value, sizeof(value)); }
	size_t WriteShort(int16_t value) { return Write(&value, sizeof(value)); }
	size_t WriteInt(int32_t value) { return Write(&value, sizeof(value)); }
	size_t WriteUnsignedByte(uint8_t value) { return Write(&value, sizeof(value)); }
	size_t WriteUnsignedShort(uint16_t value) { return Write(&value, sizeof(value)); }
	size_t WriteUnsignedInt(uint32_t value) { return Write(&value, sizeof(value)); }
	size_t WriteFloat(float value) { return Write(&value, sizeof(value)); }

	// Reads up to count bytes into the blob at its cursor, growing it first; the cursor advances by
	// the bytes read. 0 when the blob cannot grow.
	size_t Read(BinaryBlob &blob, size_t count);

	// Taken by the driver around each operation on this handle.
	critical_section lock;

protected:
	shared_ptr<Driver> driver;

private:
	template <class T> T ReadValue() {
		T value{};
		Read(&value, sizeof(value));
		return value;
	}
};

} // namespace vx::io
