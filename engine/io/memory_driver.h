#pragma once

#include "engine/foundation/array.h"
#include "engine/foundation/array_list.h"
#include "engine/foundation/critical_section.h"
#include "engine/foundation/string.h"
#include "engine/io/driver.h"
#include "engine/io/handle.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <unordered_map>

namespace vx::io {

class MemoryHandle;

// Named files kept in memory. Names compare exactly and case-sensitively.
class Memory : public Driver {
public:
	struct File {
		string name;
		ByteArray storage; // capacity; the bytes in use are the first size
		uint64_t size = 0;
		// Handles opened on this file and not yet closed; such a file cannot be deleted.
		uint32_t open_handles = 0;
	};

	Memory() = default;
	~Memory() override = default;

	uint32_t GetCaps() const override { return IsCaseSensitive | CanRead | CanWrite | CanSeek; }

	// ModeWrite creates a missing file and truncates an existing one.
	Handle *Open(const string &name, Mode mode = ModeRead) override;
	// Writes into a file of its own that no name reaches; Commit hands its bytes to the named file
	// (made when missing) in one step. Readers see the old content whole until then, and a
	// replacement dropped before its commit leaves it untouched.
	Handle *OpenReplacement(const string &name) override;
	// Detaches the handle from its file; its operations fail from then on.
	void Close(Handle &handle) override;
	bool Owns(const Handle &handle) const override;
	// False when no file has that name or a handle to it is still open.
	bool Delete(const string &name) override;

	int64_t Tell(Handle &handle) override;
	// SeekEnd counts from the size; the position is clamped to 0 ... size.
	int Seek(Handle &handle, int64_t offset, SeekRef ref = SeekCurrent) override;
	size_t Read(Handle &handle, void *destination, size_t count) override;
	// Grows the storage by the bytes needed plus 16 KiB of slack, and at least to twice its
	// capacity, so that a file written in small pieces is copied a bounded number of times.
	size_t Write(Handle &handle, const void *source, size_t count) override;
	// Handle::WriteTaking: a replacement's first write takes the array over as the file's storage.
	size_t WriteTaking(MemoryHandle &handle, ByteArray &bytes, size_t count);
	// A replacement's bytes take the named file's place; afterwards the handle writes that file.
	bool Commit(Handle &handle) override;
	bool Identify(Handle &handle, FileIdentity &identity) override;

	// Creates the file, or replaces its content, with these bytes, taken over without a copy (the
	// array is left empty). False only when a new file cannot be made.
	bool Adopt(const string &name, ByteArray &&bytes);

	// The names of all files, in creation order; the array ends at exactly the file count.
	void GetToc(array<string> &names);

private:
	File *Find(const string &name);
	// The named file, made when missing; null when it cannot be made. Under the lock.
	File *FindOrMake(const string &name);

	// Guards the file list and the files' bytes.
	critical_section lock;
	auto_array_list<File *> files;
	// The same files by name, so that a lookup does not walk the list. Keys view the files' own
	// names. A file whose name is null stays out of it and is found by a walk, since no text
	// equals a null name.
	std::unordered_map<std::string_view, File *> by_name;
};

class MemoryHandle : public Handle {
public:
	MemoryHandle(Memory *driver, Memory::File *file, Mode mode) : Handle(driver), file(file), mode(mode) {}
	~MemoryHandle() override;

	size_t WriteTaking(ByteArray &bytes, size_t count) override;

	Memory::File *file; // not owned (unless replacing); null once closed
	uint64_t position = 0;
	Mode mode;
	// Until its commit a replacement owns its file, which is in no list.
	bool replacing = false;
};

} // namespace vx::io
