#include "engine/io/handle.h"

#include "engine/foundation/binary_blob.h"
#include "engine/io/driver.h"

namespace vx::io {

Handle::Handle(Driver *driver) : driver(driver) {}

Handle::~Handle() = default;

uint64_t Handle::GetSize() {
	const int64_t position = Tell();
	if (Seek(0, SeekEnd) != 0)
		return 0;
	const int64_t size = Tell();
	Seek(position, SeekStart);
	return size < 0 ? 0 : uint64_t(size);
}

void Handle::Rewind() { Seek(0, SeekStart); }

// A handle that cannot tell its position (closed, or on a file that cannot be used) has nothing
// left to read: a loop that reads until the end must end.
bool Handle::IsEOF() {
	const int64_t position = Tell();
	return position < 0 || position >= int64_t(GetSize());
}

int64_t Handle::Tell() { return driver ? driver->Tell(*this) : -1; }

int Handle::Seek(int64_t offset, SeekRef ref) { return driver ? driver->Seek(*this, offset, ref) : -1; }

size_t Handle::Read(void *destination, size_t count) { return driver ? driver->Read(*this, destination, count) : 0; }

size_t Handle::Write(const void *source, size_t count) { return driver ? driver->Write(*this, source, count) : 0; }

size_t Handle::WriteTaking(ByteArray &bytes, size_t count) {
	if (count > bytes.count())
		count = bytes.count();
	const size_t written = count ? Write(bytes.data(), count) : 0;
	bytes = ByteArray();
	return written;
}

bool Handle::Commit() { return driver && driver->Commit(*this); }

bool Handle::Identify(FileIdentity &identity) { return driver && driver->Identify(*this, identity); }

size_t Handle::Read(BinaryBlob &blob, size_t count) {
	if (!blob.Grow(count))
		return 0;
	const size_t read = Read(blob.GetData() + blob.GetCursor(), count);
	blob.Commit(read); // the room is already there: only the cursor and the data size move
	return read;
}

} // namespace vx::io
