#pragma once

#include "engine/foundation/array.h"
#include "engine/foundation/shared_object.h"
#include "engine/foundation/string.h"
#include "engine/io/driver.h"
#include "engine/io/handle.h"

#include <cstddef>
#include <cstdint>

namespace vx::io {

// A read buffer in front of a driver whose small reads are expensive: each handle reads the inner
// file in windows of the read buffer size and serves reads from memory. Writes are not buffered;
// they go to the inner file at the handle's position.
class Buffer : public Driver {
public:
	static constexpr uint32_t max_buffer_size = 16 * 1024 * 1024;

	// Each size is capped at max_buffer_size and raised to 1 byte at least. The write size is kept, not used.
	explicit Buffer(Driver *inner, uint32_t read_size = 4096, uint32_t write_size = 4096);

	uint32_t GetCaps() const override { return inner->GetCaps(); }
	string FileHash(const string &path) override { return inner->FileHash(path); }

	// A buffered handle on the inner driver's file, or null.
	Handle *Open(const string &path, Mode mode = ModeRead) override;
	Handle *OpenReplacement(const string &path) override;
	// Deletes the inner handle; the handle's operations fail from then on.
	void Close(Handle &handle) override;
	bool Owns(const Handle &handle) const override;
	bool Delete(const string &path) override { return inner->Delete(path); }
	bool MkDir(const string &path) override { return inner->MkDir(path); }

	int64_t Tell(Handle &handle) override;
	// SeekEnd counts from the size; the position is clamped to 0 ... size. Never touches the
	// inner file.
	int Seek(Handle &handle, int64_t offset, SeekRef ref = SeekCurrent) override;
	// Never past the size the file had at open, or that writes through this handle gave it.
	size_t Read(Handle &handle, void *destination, size_t count) override;
	size_t Write(Handle &handle, const void *source, size_t count) override;
	// Unbuffered writes leave nothing here: the inner file commits.
	bool Commit(Handle &handle) override;
	bool Identify(Handle &handle, FileIdentity &identity) override;

	uint32_t GetReadBufferSize() const { return read_size; }
	uint32_t GetWriteBufferSize() const { return write_size; }

private:
	// A buffered handle on the inner file; deletes the file when it cannot be made.
	Handle *Wrap(Handle *file);

	shared_ptr<Driver> inner;
	uint32_t read_size;
	uint32_t write_size;
};

class BufferHandle : public Handle {
public:
	BufferHandle(Buffer *driver, Handle *inner) : Handle(driver), inner(inner) {}
	~BufferHandle() override;

	Handle *inner; // owned; null once closed
	uint64_t size = 0;
	uint64_t position = 0;
	ByteArray buffer;
	uint64_t window_start = 0;  // file position of the buffer's first byte
	uint64_t window_length = 0; // valid bytes in the buffer
};

} // namespace vx::io
