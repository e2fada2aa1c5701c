/*
 * Serves reads at absolute positions from one file handle by seeking before each read. Open fixes
 * the length once and both read paths check against it: Read delivers the whole range or fails,
 * while ReadSome cuts the range at the end.
 */
#include "engine/video/mkv_reader.h"

#include "engine/foundation/string.h"
#include "engine/io/filesystem.h"
#include "engine/io/whole_file.h"

#include <algorithm>

namespace vx {

MkvReader::~MkvReader() {
	// The handle's destructor closes its file through its driver.
	handle.reset();
}

int MkvReader::Open(const char *path) {
	if (!path || handle)
		return -1;
	io::Filesystem *filesystem = GetFilesystem();
	if (!filesystem)
		return 0;
	handle.reset(filesystem->Open(string(path), io::ModeRead));
	// A FIFO or a folder opens as a handle that cannot be read.
	if (!handle || !io::IsUsable(handle.get())) {
		handle.reset();
		return 0;
	}
	const uint64_t size = handle->GetSize();
	// Read and Seek take signed positions, so bytes beyond INT64_MAX could not be addressed.
	if (size > uint64_t(INT64_MAX)) {
		handle.reset();
		return 0;
	}
	length = int64_t(size);
	return 1;
}

int MkvReader::Read(int64_t at, int64_t count, uint8_t *destination) {
	if (!handle || at < 0 || count < 0)
		return -1;
	if (count == 0)
		return 0;
	// Subtracting avoids an overflow in at + count: with length 100 and at 90, a count of 11
	// exceeds the 10 left.
	if (at >= length || count > length - at || !destination)
		return -1;
	if (handle->Seek(at, io::SeekStart) != 0)
		return -1;
	int64_t done = 0;
	// One read may give fewer bytes than asked, so the rest is requested again.
	while (done < count) {
		const size_t got = handle->Read(destination + done, size_t(count - done));
		if (got == 0)
			return -1;
		done += int64_t(got);
	}
	return 0;
}

int MkvReader::Length(int64_t *total, int64_t *available) const {
	if (!handle)
		return -1;
	if (total)
		*total = length;
	if (available)
		*available = length;
	return 0;
}

size_t MkvReader::ReadSome(uint64_t at, uint8_t *buffer, size_t count) {
	const uint64_t end = uint64_t(length);
	if (!handle || at >= end || count == 0)
		return 0;
	const uint64_t most = std::min<uint64_t>(count, end - at);
	if (handle->Seek(int64_t(at), io::SeekStart) != 0)
		return 0;
	return handle->Read(buffer, size_t(most));
}

} // namespace vx
