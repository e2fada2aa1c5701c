#include "engine/io/descriptor_file.h"

#include "engine/io/seek_target.h"

#include <cerrno>
#include <cstring>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace vx::io {

namespace {

// Every byte, or false.
bool WriteAll(int descriptor, const char *bytes, size_t count, uint64_t at) {
	while (count) {
		const ssize_t n = pwrite(descriptor, bytes, count, off_t(at));
		if (n < 0 && errno == EINTR)
			continue;
		if (n <= 0)
			return false;
		bytes += n;
		count -= size_t(n);
		at += uint64_t(n);
	}
	return true;
}

ssize_t ReadAt(int descriptor, char *bytes, size_t count, uint64_t at) {
	ssize_t n;
	do
		n = pread(descriptor, bytes, count, off_t(at));
	while (n < 0 && errno == EINTR);
	return n;
}

} // namespace

bool DescriptorFile::MakeBuffer() {
	if (!buffer)
		buffer.reset(new (std::nothrow) char[buffer_size]);
	return buffer != nullptr;
}

bool DescriptorFile::Size(uint64_t &size) const {
	struct stat info;
	if (fstat(descriptor, &info) != 0)
		return false;
	size = uint64_t(info.st_size);
	if (writing && window_length && window_start + window_length > size)
		size = window_start + window_length;
	return true;
}

bool DescriptorFile::Seek(int64_t offset, SeekRef ref) {
	if (descriptor < 0)
		return false;
	uint64_t size = 0;
	if (ref == SeekEnd && !Size(size))
		return false;
	int64_t target;
	if (!SeekTarget(position, size, offset, ref, target) || target < 0)
		return false;
	position = uint64_t(target);
	return true;
}

size_t DescriptorFile::Read(void *destination, size_t count) {
	if (descriptor < 0 || writing)
		return 0;
	char *out = static_cast<char *>(destination);
	size_t done = 0;
	while (done < count) {
		const uint64_t at = position + done;
		if (at >= window_start && at - window_start < window_length) {
			const size_t offset = size_t(at - window_start);
			const size_t n = window_length - offset < count - done ? window_length - offset : count - done;
			std::memcpy(out + done, buffer.get() + offset, n);
			done += n;
			continue;
		}
		// Large reads go straight into the caller's memory.
		if (count - done >= buffer_size) {
			const ssize_t n = ReadAt(descriptor, out + done, count - done, at);
			if (n <= 0)
				break;
			done += size_t(n);
			continue;
		}
		window_length = 0;
		if (!MakeBuffer())
			break;
		const ssize_t n = ReadAt(descriptor, buffer.get(), buffer_size, at);
		if (n <= 0)
			break;
		window_start = at;
		window_length = size_t(n);
	}
	position += done;
	return done;
}

size_t DescriptorFile::Write(const void *source, size_t count) {
	if (descriptor < 0 || !writing || count == 0)
		return 0;
	// Gathered bytes stay one run: a write elsewhere, or one that does not fit, sends them first.
	if (window_length && (position != window_start + window_length || window_length + count > buffer_size)) {
		if (!Flush())
			return 0;
	}
	if (count >= buffer_size) {
		if (!WriteAll(descriptor, static_cast<const char *>(source), count, position)) {
			lost = true;
			return 0;
		}
	} else {
		if (!MakeBuffer())
			return 0;
		if (!window_length)
			window_start = position;
		std::memcpy(buffer.get() + window_length, source, count);
		window_length += count;
	}
	position += count;
	return count;
}

bool DescriptorFile::Flush() {
	if (descriptor < 0)
		return false;
	if (writing && window_length) {
		if (!WriteAll(descriptor, buffer.get(), window_length, window_start))
			lost = true;
		window_length = 0;
	}
	return !lost;
}

bool DescriptorFile::Close() {
	if (descriptor < 0)
		return false;
	const bool kept = Flush();
	const bool closed = close(descriptor) == 0;
	descriptor = -1;
	buffer.reset();
	window_length = 0;
	return kept && closed;
}

} // namespace vx::io
