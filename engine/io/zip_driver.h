#pragma once

#include "engine/foundation/critical_section.h"
#include "engine/foundation/string.h"
#include "engine/io/driver.h"
#include "engine/io/handle.h"
#include "engine/io/name_index.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace vx::io {

class ZipHandle;

// The entries of a zip archive as read-only files. The archive is read through a handle of any
// driver. Stored entries are served in place, as segments of the archive handle; compressed and
// encrypted entries are unpacked whole, one copy shared by every handle open on the entry at the
// same time.
//
// A compressed entry is unpacked at its first read, not at its open: a first read from its start
// that asks for the whole entry inflates it into the caller's memory and keeps no copy. Its data
// is checked then, so a damaged compressed entry opens and every read of it gives nothing. A
// failed whole read leaves the caller's buffer as it was (entries up to small_entry bytes) or
// zeros where it had begun to write; never a byte past the entry. Encrypted entries unpack at
// their open, where a wrong password is refused.
//
// The files: zip_driver.cpp opens the archive, indexes its directory and opens entries;
// zip_inflate.cpp inflates entries; zip_handle_reads.cpp reads, seeks and closes the handles;
// zip_driver_parts.h holds the parts they share.
class Zip : public Driver {
public:
	// The bytes of a compressed or encrypted entry, unpacked once and shared by the handles open
	// on it; the last of them to close frees it.
	struct UnpackedCopy;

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
	// Drops the handle's file; the last handle on an unpacked copy frees the copy.
	void Close(Handle &handle) override;
	bool Owns(const Handle &handle) const override;

	int64_t Tell(Handle &handle) override;
	int Seek(Handle &handle, int64_t offset, SeekRef ref = SeekCurrent) override;
	size_t Read(Handle &handle, void *destination, size_t count) override;

private:
	enum class Outcome;

	struct Inflater;
	class BodyReader;

	void CloseArchive();
	// Every entry's place and description, read once: opening an entry then walks nothing.
	bool IndexDirectory();
	// Opens the entry numbered so in the index on the handle; false (logged where the archive is
	// at fault) when it cannot be read.
	bool OpenEntry(const string &path, uint32_t number, ZipHandle &handle);
	// Whether the directory's claims for an unpacking entry can hold; logged when not.
	bool Unpackable(const string &path, const Entry &entry);
	UnpackedCopy *Unpack(uint32_t number);
	// The first read of a compressed entry's handle, under the driver's and the handle's locks.
	size_t ReadUnpacking(ZipHandle &handle, void *destination, size_t count);
	string EntryName(uint32_t number) const;
	// The entry's uncompressed (and deciphered) bytes into data, which has room bytes, at least
	// its size; their CRC is checked.
	Outcome Extract(const Entry &entry, char *data, uint64_t room);
	Handle *Segment(const string &path, uint32_t number);
	// Starts reading the entry's body, whose length is given; checks that it lies in the archive.
	Outcome Locate(const Entry &entry, uint64_t length, BodyReader &body);
	// The chunk bodies are read through, made on first use; false without memory.
	bool ChunkReady();
	// The block small entries read whole are inflated into, made on first use; null without memory.
	char *ScratchReady();
	bool Succeeded(Outcome outcome, uint32_t number);

	// Taken by Open, Close and SetArchive; before any handle's lock.
	critical_section lock;
	Handle *archive = nullptr; // owned
	uint64_t archive_size = 0;
	// What minizip reads the archive through: its many small reads are served from memory.
	std::unique_ptr<ArchiveWindow> window;
	void *opened = nullptr; // the archive as minizip reads it
	string password;
	// The entries by the name the directory gives, numbered as the index numbers the names; the
	// first entry of a name wins, as a directory walk finds.
	NameIndex names;
	std::vector<Entry> entries;
	uint32_t open_handles = 0;
	// Kept from one entry to the next: the deflate state and the chunk the body is read through.
	std::unique_ptr<Inflater> inflater;
	std::unique_ptr<char[]> chunk;
	std::unique_ptr<char[]> scratch;
	// zlib decodes at full speed only with at least this much output room left; entries read
	// whole up to small_entry bytes go through the scratch block to have it.
	static constexpr uint64_t inflate_slack = 258;
	static constexpr uint64_t small_entry = 8192;
};

class ZipHandle : public Handle {
public:
	explicit ZipHandle(Zip *driver) : Handle(driver) {}
	~ZipHandle() override;

	static constexpr uint32_t no_entry = UINT32_MAX;

	// One of the two while the handle is open: a segment of the archive (a stored entry), owned,
	// or the number of the unpacking entry it reads.
	Handle *inner = nullptr;
	uint32_t entry = no_entry;
	// The entry's unpacked copy, shared, once a read needed it.
	Zip::UnpackedCopy *copy = nullptr;
	uint64_t size = 0;     // the entry's, uncompressed
	uint64_t position = 0; // in the entry
	bool read_before = false;
	bool refused = false; // the entry's bytes could not be had: reads give nothing
};

} // namespace vx::io
