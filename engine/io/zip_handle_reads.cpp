// The zip driver: reads, seeks and the closing of the handles it opens on entries.
#include "engine/io/zip_driver.h"

#include "engine/io/zip_driver_parts.h"

#include "engine/foundation/array.h"
#include "engine/foundation/format.h"
#include "engine/foundation/log.h"
#include "engine/io/handle_segment.h"
#include "engine/io/path.h"
#include "engine/io/read_window.h"
#include "engine/io/seek_target.h"

#include <minizip/unzip.h>
#include <zlib.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>

namespace vx::io {

void Zip::Close(Handle &handle) {
	ZipHandle &zip = static_cast<ZipHandle &>(handle);
	std::lock_guard<critical_section> guard(lock);
	std::lock_guard<critical_section> handle_guard(handle.lock);
	if (zip.inner || zip.entry != ZipHandle::no_entry)
		--open_handles;
	delete zip.inner;
	zip.inner = nullptr;
	const uint32_t number = zip.entry;
	zip.entry = ZipHandle::no_entry;
	zip.copy = nullptr;
	// The copy can only go once no handle is open on its entry.
	if (number == ZipHandle::no_entry || --entries[number].handles > 0)
		return;
	std::free(entries[number].copy);
	entries[number].copy = nullptr;
}

int64_t Zip::Tell(Handle &handle) {
	ZipHandle &zip = static_cast<ZipHandle &>(handle);
	std::lock_guard<critical_section> guard(handle.lock);
	// A refused entry has no position: a loop reading until the end must end.
	if (zip.refused)
		return -1;
	if (zip.entry != ZipHandle::no_entry)
		return int64_t(zip.position);
	return zip.inner ? zip.inner->Tell() : -1;
}

int Zip::Seek(Handle &handle, int64_t offset, SeekRef ref) {
	ZipHandle &zip = static_cast<ZipHandle &>(handle);
	std::lock_guard<critical_section> guard(handle.lock);
	if (zip.refused)
		return -1;
	if (zip.entry != ZipHandle::no_entry)
		return SeekClamped(zip.position, zip.size, offset, ref) ? 0 : -1;
	return zip.inner ? zip.inner->Seek(offset, ref) : -1;
}

namespace {

// Reads from the handle's unpacked copy, which never changes while a handle is open on its entry.
size_t ReadCopy(ZipHandle &zip, const char *bytes, void *destination, size_t count) {
	const uint64_t left = zip.size - zip.position;
	const size_t n = count < left ? count : size_t(left);
	if (n)
		std::memcpy(destination, bytes + zip.position, n);
	zip.position += n;
	return n;
}

// Whether a read on the handle is served without the driver: from a segment or a copy, or with
// nothing to give. The first read always checks the entry, even an empty one.
bool ServedByHandle(const ZipHandle &zip) {
	return zip.inner || zip.copy || zip.entry == ZipHandle::no_entry || zip.refused ||
	       (zip.read_before && zip.position >= zip.size);
}

} // namespace

size_t Zip::Read(Handle &handle, void *destination, size_t count) {
	ZipHandle &zip = static_cast<ZipHandle &>(handle);
	{
		std::lock_guard<critical_section> guard(handle.lock);
		if (ServedByHandle(zip)) {
			if (zip.copy)
				return ReadCopy(zip, zip.copy->bytes(), destination, count);
			return zip.inner ? zip.inner->Read(destination, count) : 0;
		}
	}
	// The entry's bytes are to be had first: that takes the driver's lock, which comes before the
	// handle's.
	std::lock_guard<critical_section> guard(lock);
	std::lock_guard<critical_section> handle_guard(handle.lock);
	if (ServedByHandle(zip)) // another thread's read on this handle got there first
		return zip.copy ? ReadCopy(zip, zip.copy->bytes(), destination, count) : 0;
	return ReadUnpacking(zip, destination, count);
}

size_t Zip::ReadUnpacking(ZipHandle &zip, void *destination, size_t count) {
	Entry &entry = entries[zip.entry];
	const bool whole = !entry.copy && !zip.read_before && zip.position == 0 && count >= zip.size;
	zip.read_before = true;
	if (whole) {
		// No copy is made, none is kept. A small entry is inflated into the scratch block, whose
		// room past the entry keeps zlib on its fast path, then copied out; a large one straight
		// into the caller's memory, where the caller's bytes past the entry are never written.
		char *const scratch_block = zip.size <= small_entry ? ScratchReady() : nullptr;
		char *const into = scratch_block ? scratch_block : static_cast<char *>(destination);
		Outcome outcome;
		{
			std::lock_guard<critical_section> archive_guard(archive->lock);
			outcome = Extract(entry, into, scratch_block ? zip.size + inflate_slack : zip.size);
		}
		if (Succeeded(outcome, zip.entry)) {
			if (into != destination && zip.size)
				std::memcpy(destination, into, size_t(zip.size));
			zip.position = zip.size;
			return size_t(zip.size);
		}
		// Nothing was read: no half-checked bytes are left behind.
		if (into == destination && zip.size)
			std::memset(destination, 0, size_t(zip.size));
		zip.refused = true;
		return 0;
	}
	if (!entry.copy) {
		std::lock_guard<critical_section> archive_guard(archive->lock);
		entry.copy = Unpack(zip.entry);
	}
	zip.copy = entry.copy;
	zip.refused = !zip.copy;
	return zip.copy ? ReadCopy(zip, zip.copy->bytes(), destination, count) : 0;
}

ZipHandle::~ZipHandle() {
	if (driver)
		driver->Close(*this);
	delete inner;
}

bool Zip::Owns(const Handle &handle) const { return OwnsKind<ZipHandle>(handle); }

} // namespace vx::io
