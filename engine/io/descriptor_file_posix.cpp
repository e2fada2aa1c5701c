/*
 * Reads and writes a host file through one buffer and a window that says which file range the
 * buffer holds. Read refills it with pread; Write gathers adjoining bytes there until Drain sends
 * them with pwrite. Neither call moves the descriptor's own offset, so position alone says where
 * the next one acts. The file type is settled once in IsRegular, and a loss recorded by Lose stays
 * for good, so that Flush and Close report it.
 */
#include "engine/io/descriptor_file.h"

#include "engine/foundation/format.h"
#include "engine/foundation/log.h"
#include "engine/foundation/string.h"
#include "engine/io/seek_target.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace vx::io {

namespace {

// Every byte, or false with errno saying why.
bool WriteAll(int descriptor, const char *bytes, size_t count, uint64_t at) {
	while (count) {
		const ssize_t n = pwrite(descriptor, bytes, count, off_t(at));
		if (n < 0 && errno == EINTR)
			continue;
		// A zero result sets no errno, so one is supplied for the line Lose logs.
		if (n == 0)
			errno = ENOSPC;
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

// The name the descriptor was opened by, for a log line; empty when the system does not say.
string OpenedName(int descriptor) {
	char link[32], name[PATH_MAX];
	std::snprintf(link, sizeof(link), "/proc/self/fd/%d", descriptor);
	const ssize_t length = readlink(link, name, sizeof(name) - 1);
	string text;
	// readlink writes no terminator, so length marks the end.
	if (length > 0)
		text.assign(name, name + length);
	return text;
}

} // namespace

bool DescriptorFile::IsRegular() {
	if (descriptor < 0)
		return false;
	if (kind == Kind::Unknown) {
		struct stat info;
		if (fstat(descriptor, &info) != 0)
			return false; // asked again next time: the failure may pass
		kind = S_ISREG(info.st_mode) ? Kind::Regular : Kind::Refused;
	}
	return kind == Kind::Regular;
}

bool DescriptorFile::Usable() {
	if (IsRegular())
		return true;
	// A failed fstat leaves kind Unknown and is refused without a line; only a settled refusal is
	// told.
	if (kind == Kind::Refused && !refusal_told) {
		refusal_told = true;
		warn(string(format("Host file '%1' is not a regular file: it cannot be used").arg(OpenedName(descriptor)))
		         .c_str());
	}
	return false;
}

// A question, not a use: it says nothing in the log.
int64_t DescriptorFile::Tell() { return IsRegular() ? int64_t(position) : -1; }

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
	// Gathered bytes may reach past the end: with 100 bytes on disk and 30 gathered from 90, the
	// size is 120.
	if (writing && window.length && window.start + window.length > size)
		size = window.start + window.length;
	return true;
}

bool DescriptorFile::Seek(int64_t offset, SeekRef ref) {
	if (!Usable())
		return false;
	uint64_t size = 0;
	if (ref == SeekEnd && !Size(size))
		return false;
	int64_t target;
	if (!SeekTarget(position, size, offset, ref, target) || target < 0)
		return false;
	// The window stays as it is; a later Write notices that position no longer continues it.
	position = uint64_t(target);
	return true;
}

size_t DescriptorFile::Read(void *destination, size_t count) {
	if (writing || !Usable())
		return 0;
	const size_t done = ReadThroughWindow(
	    window, position, static_cast<char *>(destination), count, buffer_size,
	    [this](uint64_t at) {
		    // Emptied first, so that a failed refill leaves no window over bytes the buffer may no
		    // longer hold.
		    window.length = 0;
		    if (!MakeBuffer())
			    return false;
		    const ssize_t n = ReadAt(descriptor, buffer.get(), fill, at);
		    if (n <= 0)
			    return false;
		    // Grows after each successful refill: 4096, 8192, 16384, 32768, then 65536 from there
		    // on.
		    fill = fill * 2 < buffer_size ? fill * 2 : buffer_size;
		    window = ReadWindow{buffer.get(), at, size_t(n)};
		    return true;
	    },
	    [this](uint64_t at, char *out, size_t n) {
		    const ssize_t read = ReadAt(descriptor, out, n, at);
		    return read > 0 ? size_t(read) : size_t(0);
	    });
	position += done;
	return done;
}

void DescriptorFile::Lose(int reason) {
	if (lost)
		return;
	lost = true;
	// The reason comes as an argument because the readlink in OpenedName could overwrite errno.
	const string name = shown_name.empty() ? OpenedName(descriptor) : string(shown_name.c_str());
	error(string(format("Cannot write host file '%1': %2").arg(name).arg(std::strerror(reason))).c_str());
}

size_t DescriptorFile::Write(const void *source, size_t count) {
	if (!writing || count == 0 || lost || !Usable())
		return 0;
	// Gathered bytes stay one run: a write elsewhere, or one that does not fit, sends them first.
	if (window.length && (position != window.start + window.length || window.length + count > buffer_size)) {
		if (!Flush())
			return 0;
	}
	// Gathered bytes have gone out above, since even one of them plus count exceeds the buffer, so
	// a direct write cannot overtake them.
	if (count >= buffer_size) {
		if (!WriteAll(descriptor, static_cast<const char *>(source), count, position)) {
			Lose(errno);
			return 0;
		}
	} else {
		if (!MakeBuffer())
			return 0;
		if (!window.length)
			window.start = position;
		std::memcpy(buffer.get() + window.length, source, count);
		window.length += count;
	}
	position += count;
	return count;
}

bool DescriptorFile::Flush() { return Usable() && Drain(); }

bool DescriptorFile::Drain() {
	if (descriptor < 0)
		return false;
	if (writing && window.length) {
		if (!WriteAll(descriptor, buffer.get(), window.length, window.start))
			Lose(errno);
		// Emptied even after a failure: the bytes are given up, and lost keeps the result false.
		window.length = 0;
	}
	return !lost;
}

bool DescriptorFile::Close() {
	if (descriptor < 0)
		return false;
	// Drain, not Flush, so that closing an unused file asks nothing about its type.
	const bool kept = Drain() && kind != Kind::Refused;
	const bool closed = close(descriptor) == 0;
	descriptor = -1;
	buffer.reset();
	window.length = 0;
	return kept && closed;
}

} // namespace vx::io
