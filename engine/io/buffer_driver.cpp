/*
 * Serves reads from a window of the inner file held in memory for each handle, while writes go
 * straight through. Wrap puts a BufferHandle around the inner handle; position and size are kept
 * there, so Tell and Seek leave the inner file alone and its own position can be anywhere. Read
 * and Write therefore seek it before they use it. Handle operations run under the handle's lock
 * and fail once Close has cleared inner.
 */
#include "engine/io/buffer_driver.h"

#include "engine/io/seek_target.h"

#include <cstring>
#include <mutex>
#include <new>

namespace vx::io {

namespace {

// A buffer of no bytes could never read: it holds one at least.
uint32_t Capped(uint32_t size) { return size > Buffer::max_buffer_size ? Buffer::max_buffer_size : size ? size : 1; }

} // namespace

Buffer::Buffer(Driver *inner, uint32_t read_size, uint32_t write_size)
    : inner(inner), read_size(Capped(read_size)), write_size(Capped(write_size)) {}

Handle *Buffer::Open(const string &path, Mode mode) { return Wrap(inner->Open(path, mode)); }

Handle *Buffer::OpenReplacement(const string &path) { return Wrap(inner->OpenReplacement(path)); }

Handle *Buffer::Wrap(Handle *file) {
	if (!file)
		return nullptr;
	BufferHandle *handle = new (std::nothrow) BufferHandle(this, file);
	if (!handle || !handle->buffer.allocate(read_size)) {
		if (handle)
			delete handle; // deletes the inner handle with it
		else
			delete file;
		return nullptr;
	}
	// Taken once: Seek and Read are bounded by this value, and only Write raises it.
	handle->size = file->GetSize();
	return handle;
}

void Buffer::Close(Handle &handle) {
	BufferHandle &buffered = static_cast<BufferHandle &>(handle);
	std::lock_guard<critical_section> guard(handle.lock);
	delete buffered.inner;
	// Marks the handle as closed for the other operations, and makes a second Close harmless.
	buffered.inner = nullptr;
}

int64_t Buffer::Tell(Handle &handle) {
	BufferHandle &buffered = static_cast<BufferHandle &>(handle);
	std::lock_guard<critical_section> guard(handle.lock);
	return buffered.inner ? int64_t(buffered.position) : -1;
}

int Buffer::Seek(Handle &handle, int64_t offset, SeekRef ref) {
	BufferHandle &buffered = static_cast<BufferHandle &>(handle);
	std::lock_guard<critical_section> guard(handle.lock);
	if (!buffered.inner)
		return -1;
	// An unknown reference leaves the position where it was and is reported as a failure.
	return SeekClamped(buffered.position, buffered.size, offset, ref) ? 0 : -1;
}

// Copies what the window holds, then refills it at the first missing byte until count is reached
// or the file ends. With a window of 0 to 4096, 200 bytes at 4000 take 96 from it and 104 from the
// next one.
size_t Buffer::Read(Handle &handle, void *destination, size_t count) {
	BufferHandle &buffered = static_cast<BufferHandle &>(handle);
	std::lock_guard<critical_section> guard(handle.lock);
	if (!buffered.inner)
		return 0;
	char *out = static_cast<char *>(destination);
	size_t done = 0;
	while (done < count) {
		const uint64_t at = buffered.position + done;
		// Testing the start first keeps the unsigned subtraction from wrapping for a position
		// before the window.
		if (at >= buffered.window_start && at - buffered.window_start < buffered.window_length) {
			const uint64_t k = at - buffered.window_start;
			const uint64_t available = buffered.window_length - k;
			const size_t n = available < count - done ? size_t(available) : count - done;
			std::memcpy(out + done, buffered.buffer.data() + k, n);
			done += n;
			continue;
		}
		// Emptied before the inner file is touched, so that a failed seek or read cannot leave old
		// bytes standing for the new position.
		buffered.window_start = at;
		buffered.window_length = 0;
		if (at >= buffered.size || buffered.inner->Seek(int64_t(at), SeekStart) != 0)
			break;
		// The window never holds bytes past the size, even when the file has grown meanwhile.
		const uint64_t left = buffered.size - at;
		const size_t want = left < buffered.buffer.count() ? size_t(left) : buffered.buffer.count();
		// A short read is no end: the loop goes on from the bytes it got, and only zero stops it.
		buffered.window_length = buffered.inner->Read(buffered.buffer.data(), want);
		if (buffered.window_length == 0)
			break;
	}
	// Bytes copied before a failure still count and move the position.
	buffered.position += done;
	return done;
}

size_t Buffer::Write(Handle &handle, const void *source, size_t count) {
	BufferHandle &buffered = static_cast<BufferHandle &>(handle);
	std::lock_guard<critical_section> guard(handle.lock);
	if (!buffered.inner)
		return 0;
	// Reads leave the inner file at the end of their window, not at the handle's position.
	if (buffered.inner->Seek(int64_t(buffered.position), SeekStart) != 0)
		return 0;
	const size_t written = buffered.inner->Write(source, count);
	if (written == 0)
		return 0;
	// Both ranges exclude their end: with a window of 0 to 4096, a write at 4096 keeps it and one
	// at 4090 drops it.
	const uint64_t end = buffered.position + written;
	// The window may hold the old bytes of the range just written.
	if (buffered.window_start < end && buffered.position < buffered.window_start + buffered.window_length)
		buffered.window_length = 0;
	// Follows what the inner file accepted, which may be less than count.
	buffered.position = end;
	if (end > buffered.size)
		buffered.size = end;
	return written;
}

bool Buffer::Commit(Handle &handle) {
	BufferHandle &buffered = static_cast<BufferHandle &>(handle);
	std::lock_guard<critical_section> guard(handle.lock);
	return buffered.inner && buffered.inner->Commit();
}

bool Buffer::Identify(Handle &handle, FileIdentity &identity) {
	BufferHandle &buffered = static_cast<BufferHandle &>(handle);
	std::lock_guard<critical_section> guard(handle.lock);
	return buffered.inner && buffered.inner->Identify(identity);
}

// Close has already deleted and cleared inner when there is a driver; the delete below matters for
// a handle without one.
BufferHandle::~BufferHandle() {
	if (driver)
		driver->Close(*this);
	delete inner;
}

bool Buffer::Owns(const Handle &handle) const { return OwnsKind<BufferHandle>(handle); }

} // namespace vx::io
