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

namespace {

// minizip reads the archive through these, with the window as its stream.
voidpf ZCALLBACK OpenArchive(voidpf opaque, const void *, int) { return opaque; }

uLong ZCALLBACK ReadArchive(voidpf, voidpf stream, void *buffer, uLong size) {
	return uLong(static_cast<Zip::ArchiveWindow *>(stream)->Read(static_cast<char *>(buffer), size_t(size)));
}

uLong ZCALLBACK WriteArchive(voidpf, voidpf, const void *, uLong) { return 0; }

ZPOS64_T ZCALLBACK TellArchive(voidpf, voidpf stream) { return static_cast<Zip::ArchiveWindow *>(stream)->position; }

long ZCALLBACK SeekArchive(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
	Zip::ArchiveWindow &window = *static_cast<Zip::ArchiveWindow *>(stream);
	uint64_t base;
	switch (origin) {
	case ZLIB_FILEFUNC_SEEK_SET: base = 0; break;
	case ZLIB_FILEFUNC_SEEK_CUR: base = window.position; break;
	case ZLIB_FILEFUNC_SEEK_END: base = window.size; break;
	default: return -1;
	}
	// minizip seeks back from the end with a wrapped offset, so the sum wraps back too.
	const uint64_t target = base + offset;
	if (target > window.size)
		return -1;
	window.position = target;
	return 0;
}

int ZCALLBACK CloseArchiveStream(voidpf, voidpf) { return 0; }
int ZCALLBACK ArchiveError(voidpf, voidpf) { return 0; }

} // namespace

Zip::Zip(Handle *archive, const char *password) { SetArchive(archive, password); }

Zip::~Zip() {
	std::lock_guard<critical_section> guard(lock);
	inflater.reset();
	CloseArchive();
}

void Zip::CloseArchive() {
	names.Clear();
	entries.clear();
	window.reset();
	archive_size = 0;
	if (opened) {
		unzClose(opened);
		opened = nullptr;
	}
	delete archive;
	archive = nullptr;
}

bool Zip::SetArchive(Handle *handle, const char *new_password) {
	std::lock_guard<critical_section> guard(lock);
	if (open_handles) {
		// Their segments and unpacked copies belong to the archive in use.
		error("Cannot replace an archive while its files are open");
		delete handle;
		return false;
	}
	CloseArchive();
	if (!handle)
		return true;
	archive = handle;
	password = new_password;

	zlib_filefunc64_def functions{};
	functions.zopen64_file = OpenArchive;
	functions.zread_file = ReadArchive;
	functions.zwrite_file = WriteArchive;
	functions.ztell64_file = TellArchive;
	functions.zseek64_file = SeekArchive;
	functions.zclose_file = CloseArchiveStream;
	functions.zerror_file = ArchiveError;
	std::lock_guard<critical_section> archive_guard(archive->lock);
	archive_size = archive->GetSize();
	window.reset(new (std::nothrow) ArchiveWindow{archive, archive_size});
	if (!window)
		return false;
	functions.opaque = window.get();
	opened = unzOpen2_64(nullptr, &functions);
	return opened != nullptr && IndexDirectory();
}

// The local header's position, read from the current entry's directory record where minizip
// read it: opening the entry then reads its local header alone, without minizip. Unknown when the
// record is not where it should be (data before the archive) or the offset lies in a zip64 field.
static uint64_t LocalHeaderPosition(Zip::ArchiveWindow &window, uint64_t record) {
	const uint64_t resume = window.position;
	unsigned char bytes[46];
	window.position = record;
	const bool read = window.Read(reinterpret_cast<char *>(bytes), sizeof(bytes)) == sizeof(bytes);
	window.position = resume;
	if (!read || std::memcmp(bytes, "PK\x01\x02", 4) != 0 || Le32(bytes + 42) == UINT32_MAX)
		return Zip::Entry::unknown_local;
	return Le32(bytes + 42);
}

bool Zip::IndexDirectory() {
	names.Clear();
	entries.clear();
	int status = unzGoToFirstFile(opened);
	// A name's length is 16 bits.
	std::unique_ptr<char[]> name(new (std::nothrow) char[65536]);
	if (!name)
		return false;
	while (status == UNZ_OK) {
		unz_file_info64 info;
		Entry entry{};
		if (unzGetCurrentFileInfo64(opened, &info, name.get(), 65536, nullptr, 0, nullptr, 0) != UNZ_OK ||
		    unzGetFilePos64(opened, &entry.place) != UNZ_OK)
			break;
		entry.method = info.compression_method;
		entry.size = info.uncompressed_size;
		entry.stored = info.compressed_size;
		entry.flag = info.flag;
		entry.crc = info.crc;
		entry.dos_date = info.dosDate;
		entry.local = LocalHeaderPosition(*window, unzGetOffset64(opened));
		entry.header_tail = uint32_t(info.size_filename + info.size_file_extra);
		const uint32_t number =
		    names.Add(std::string_view(name.get(), info.size_filename < 65536 ? size_t(info.size_filename) : 65535));
		if (number == NameIndex::none)
			break;
		if (number == entries.size())
			entries.push_back(entry);
		status = unzGoToNextFile(opened);
	}
	// A directory cut short keeps the entries read before the damage.
	return true;
}

Handle *Zip::Open(const string &path, Mode mode) {
	std::lock_guard<critical_section> guard(lock);
	if (!opened) {
		error("Cannot open file with no archive support");
		return nullptr;
	}
	if (mode != ModeRead)
		return nullptr;
	// Most names come clean: they are looked up as they are, without a copy.
	const bool clean = IsCleanPath(std::string_view(path.text(), path.size()));
	const string cleaned = clean ? string() : CleanPath(path);
	const string &name = clean ? path : cleaned;
	const uint32_t number = names.Find(std::string_view(name.text(), name.size()));
	if (name.empty() || number == NameIndex::none)
		return nullptr;
	ZipHandle *handle = new (std::nothrow) ZipHandle(this);
	if (!handle)
		return nullptr;
	if (!OpenEntry(name, number, *handle)) {
		delete handle;
		return nullptr;
	}
	++open_handles; // Close counts it down, however the handle goes
	return handle;
}

bool Zip::OpenEntry(const string &name, uint32_t number, ZipHandle &handle) {
	Entry &entry = entries[number];
	// An encrypted entry is never served as it lies: that would be its ciphertext.
	if (!entry.unpacks()) {
		// minizip moves the archive handle between its own seeks and reads.
		std::lock_guard<critical_section> archive_guard(archive->lock);
		handle.inner = Segment(name, number);
		return handle.inner != nullptr;
	}
	// One line per burst of use, as one copy serves the burst.
	if (!entry.handles) {
		if (GetLogSystem()) // the line is made only when someone keeps it
			debug(format("Mapping unzipped '%1' to memory...").arg(name).c_str());
		if (!Unpackable(name, entry))
			return false;
	}
	// The password is checked here, so that a wrong one refuses the open.
	if (entry.encrypted() && !entry.copy) {
		std::lock_guard<critical_section> archive_guard(archive->lock);
		entry.copy = Unpack(number);
		if (!entry.copy)
			return false;
	}
	++entry.handles;
	handle.entry = number;
	handle.copy = entry.copy;
	handle.size = entry.size;
	return true;
}

bool Zip::Unpackable(const string &name, const Entry &entry) {
	// Only stored and deflated entries unpack here; minizip would hand any other method over as
	// its compressed bytes, unchecked.
	if (entry.method != 0 && entry.method != Z_DEFLATED) {
		error(format("Failed to open file '%1'").arg(name).c_str());
		return false;
	}
	// The entry's bytes lie inside the archive, and deflate expands at most 1032 to 1; a larger
	// claim comes from a damaged directory and would only make an allocation enormous.
	const uint64_t expands = entry.method == Z_DEFLATED ? 1032 : 1;
	if (entry.stored > archive_size || entry.size / expands > entry.stored) {
		error(format("Failed to read file '%1'").arg(name).c_str());
		return false;
	}
	return true;
}

string Zip::EntryName(uint32_t number) const {
	const std::string_view name = names.Name(number);
	string text;
	text.assign(name.data(), name.data() + name.size());
	return text;
}

// Logs why an entry's bytes could not be had; true when they could.
bool Zip::Succeeded(Outcome outcome, uint32_t number) {
	if (outcome == Outcome::CannotOpen)
		error(format("Failed to open file '%1'").arg(EntryName(number)).c_str());
	else if (outcome == Outcome::CannotRead)
		error(format("Failed to read file '%1'").arg(EntryName(number)).c_str());
	return outcome == Outcome::Read;
}

Zip::Outcome Zip::Locate(const Entry &entry, uint64_t length, BodyReader &body) {
	if (entry.local != Entry::unknown_local)
		return body.StartAtHeader(entry.local, entry.header_tail, length);
	unz64_file_pos place = entry.place;
	if (unzGoToFilePos64(opened, &place) != UNZ_OK || unzOpenCurrentFile2(opened, nullptr, nullptr, 1) != UNZ_OK)
		return Outcome::CannotOpen;
	const uint64_t position = unzGetCurrentFileZStreamPos64(opened);
	unzCloseCurrentFile(opened);
	return body.StartAtBody(position, length);
}

bool Zip::ChunkReady() {
	if (!chunk)
		chunk.reset(new (std::nothrow) char[BodyReader::chunk_size]);
	return chunk != nullptr;
}

char *Zip::ScratchReady() {
	if (!scratch)
		scratch.reset(new (std::nothrow) char[small_entry + inflate_slack]);
	return scratch.get();
}

Handle *Zip::Segment(const string &name, uint32_t number) {
	const Entry &entry = entries[number];
	if (!ChunkReady())
		return nullptr;
	BodyReader body(*archive, archive_size, chunk.get());
	Outcome located = Locate(entry, entry.size, body);
	const uint64_t position = body.Position();
	// A damaged entry, or one whose directory claims more than it holds, never reads as content.
	if (located == Outcome::Read && entry.stored != entry.size)
		located = Outcome::CannotRead;
	if (located == Outcome::Read) {
		uLong crc = crc32(0, nullptr, 0);
		const char *bytes = nullptr;
		while (const size_t n = body.Next(bytes))
			crc = crc32(crc, reinterpret_cast<const Bytef *>(bytes), uInt(n));
		if (body.failed || crc != entry.crc)
			located = Outcome::CannotRead;
	}
	if (!Succeeded(located, number))
		return nullptr;
	if (GetLogSystem()) // the line is made only when someone keeps it
		debug(format("Mapping zip segment to '%1' @%2").arg(name).arg(position).c_str());
	return new (std::nothrow) HandleSegment(archive, position, entry.size);
}

} // namespace vx::io
