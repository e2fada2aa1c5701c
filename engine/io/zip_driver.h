#pragma once

#include "engine/foundation/array_list.h"
#include "engine/foundation/critical_section.h"
#include "engine/foundation/shared_object.h"
#include "engine/foundation/string.h"
#include "engine/io/driver.h"
#include "engine/io/handle.h"
#include "engine/io/memory_driver.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace vx::io {

// The entries of a zip archive as read-only files. The archive is read through a handle of any
// driver. Stored entries are served in place, as segments of the archive handle; compressed and
// encrypted entries are unpacked whole into a private memory driver, one copy shared by every
// handle open on the entry at the same time.
class Zip : public Driver {
public:
	// How many zip handles are open on one unpacked copy.
	struct OpenCount {
		string name; // the cleaned entry path, also the copy's name
		int32_t count = 0;
	};

	// The driver owns the archive handle from here on, even when it does not open as an archive.
	explicit Zip(Handle *archive = nullptr, const char *password = nullptr);
	~Zip() override;

	// Replaces the archive and indexes its directory. Refused (false, the new handle deleted, the
	// old archive kept) while handles of this driver are open: they read the archive handle. True
	// when there is no new handle, or when it opens as an archive.
	bool SetArchive(Handle *archive, const char *password = nullptr);

	uint32_t GetCaps() const override { return IsCaseSensitive | CanRead | CanSeek; }

	// How minizip reads the archive, and what the directory says of one entry (defined with the
	// driver).
	struct ArchiveWindow;
	struct Entry;

	// Entry names compare case-sensitively after cleaning; ModeWrite gives null.
	Handle *Open(const string &path, Mode mode = ModeRead) override;
	// Drops the handle's inner file; the last handle on an unpacked copy frees the copy.
	void Close(Handle &handle) override;
	bool Owns(const Handle &handle) const override;

	int64_t Tell(Handle &handle) override;
	int Seek(Handle &handle, int64_t offset, SeekRef ref = SeekCurrent) override;
	size_t Read(Handle &handle, void *destination, size_t count) override;

private:
	enum class Outcome;

	struct IndexedEntry;
	struct Inflater;

	void CloseArchive();
	// Every entry's place and description, read once: opening an entry then walks nothing.
	bool IndexDirectory();
	// The inner handle of an entry found in the archive, or null (logged where the archive is at
	// fault). counted tells whether it is an unpacked copy.
	Handle *OpenEntry(const string &path, bool &counted);
	Handle *Unpack(const string &path, const Entry &entry);
	// The entry's uncompressed (and deciphered) bytes into data, which holds its size; their CRC
	// is checked.
	Outcome Extract(const Entry &entry, char *data);
	Handle *Segment(const string &path, const Entry &entry);
	// Reads a stored entry's bytes where they lie and checks their CRC.
	bool StoredIntact(uint64_t position, const Entry &entry);
	Outcome Locate(const Entry &entry, uint64_t length, uint64_t &position);
	bool Succeeded(Outcome outcome, const string &path);
	// Null when the count cannot be kept.
	OpenCount *CountOpen(const string &path);

	// Taken by Open, Close and SetArchive; before any handle's lock.
	critical_section lock;
	Handle *archive = nullptr; // owned
	uint64_t archive_size = 0;
	// What minizip reads the archive through: its many small reads are served from memory.
	std::unique_ptr<ArchiveWindow> window;
	void *opened = nullptr; // the archive as minizip reads it
	string password;
	auto_array_list<OpenCount *> open_counts;
	// By the name the directory gives; the first entry of a name wins, as a directory walk finds.
	struct NameHash {
		using is_transparent = void;
		size_t operator()(std::string_view name) const { return std::hash<std::string_view>()(name); }
	};
	std::unordered_map<std::string, IndexedEntry, NameHash, std::equal_to<>> index;
	uint32_t open_handles = 0;
	shared_ptr<Memory> unpacked;
	// Kept from one entry to the next: the deflate state and the chunk the body is read through.
	std::unique_ptr<Inflater> inflater;
	std::unique_ptr<char[]> chunk;
};

class ZipHandle : public Handle {
public:
	ZipHandle(Zip *driver, Handle *inner) : Handle(driver), inner(inner) {}
	~ZipHandle() override;

	Handle *inner;                        // owned; null once closed
	Zip::OpenCount *open_count = nullptr; // set while the handle counts on an unpacked copy
};

} // namespace vx::io
