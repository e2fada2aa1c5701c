#include "engine/io/zip_driver.h"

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

// What the archive's directory says of one entry.
struct Zip::Entry {
	unsigned long method;
	uint64_t size;      // uncompressed
	uint64_t stored;    // compressed, as it lies in the archive
	unsigned long flag; // general purpose bits
	unsigned long crc;
	unsigned long dos_date;
	unz64_file_pos place;           // where minizip finds it in the directory
	uint64_t local = unknown_local; // where its local header starts in the archive
	// What usually follows the local header before the body: the name and the extra field as the
	// directory gives them. Reading that much with the header mostly gets the body's start too.
	uint32_t header_tail = 0;
	UnpackedCopy *copy = nullptr; // made at a read, kept while handles are open on the entry
	uint32_t handles = 0;         // open on an unpacking entry

	static constexpr uint64_t unknown_local = UINT64_MAX;
	bool encrypted() const { return flag & 1; }
	bool unpacks() const { return method != 0 || encrypted(); }
};

struct Zip::UnpackedCopy {
	uint64_t size;
	char *bytes() { return reinterpret_cast<char *>(this + 1); }
};

// A read window over the archive handle for minizip, which reads its headers two and four bytes
// at a time: each of those would otherwise be a call through the archive's driver and its locks.
// The archive is read-only here, so the window never goes stale.
struct Zip::ArchiveWindow {
	static constexpr size_t capacity = 16384;

	Handle *archive;
	uint64_t size;
	uint64_t position = 0;
	ReadWindow window{};
	char bytes[capacity] = {};

	size_t Read(char *out, size_t count) {
		const size_t done = ReadThroughWindow(
		    window, position, out, count, capacity,
		    [this](uint64_t at) {
			    window.length = 0;
			    if (at >= size || archive->Seek(int64_t(at), SeekStart) == -1)
				    return false;
			    window =
			        ReadWindow{bytes, at, archive->Read(bytes, size - at < capacity ? size_t(size - at) : capacity)};
			    return window.length != 0;
		    },
		    // Larger reads go straight to the archive.
		    [this](uint64_t at, char *into, size_t n) {
			    return archive->Seek(int64_t(at), SeekStart) == -1 ? size_t(0) : archive->Read(into, n);
		    });
		position += done;
		return done;
	}
};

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

// The traditional zip encryption: an entry starts with 12 encrypted bytes whose last one, once
// decrypted, repeats the high byte of the entry's CRC (or of its time when the sizes follow the
// data). minizip decrypts without checking, so a wrong password would read as garbage.
class TraditionalKeys {
public:
	explicit TraditionalKeys(const char *password) : table(get_crc_table()) {
		for (const char *c = password; *c; ++c)
			Update(uint8_t(*c));
	}
	uint8_t Decrypt(uint8_t c) {
		const uint32_t temp = (keys[2] & 0xffff) | 2;
		c ^= uint8_t((temp * (temp ^ 1)) >> 8);
		Update(c);
		return c;
	}

private:
	uint32_t Crc(uint32_t crc, uint8_t b) const { return uint32_t(table[(crc ^ b) & 0xff]) ^ (crc >> 8); }
	void Update(uint8_t c) {
		keys[0] = Crc(keys[0], c);
		keys[1] = (keys[1] + (keys[0] & 0xff)) * 134775813u + 1;
		keys[2] = Crc(keys[2], uint8_t(keys[1] >> 24));
	}

	const z_crc_t *table;
	uint32_t keys[3] = {305419896u, 591751049u, 878082192u};
};

constexpr uint32_t encryption_header_size = 12;

uint32_t Le32(const unsigned char *bytes) {
	return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

uint16_t Le16(const unsigned char *bytes) { return uint16_t(bytes[0] | bytes[1] << 8); }

} // namespace

// How reading an entry's bytes ended.
enum class Zip::Outcome { Read, CannotOpen, CannotRead };

// Reads an entry's body from the archive a chunk at a time into one buffer kept by the driver,
// deciphering each chunk when the entry is encrypted: no copy of the whole body is ever made. The
// first read takes the local header together with the start of the body.
class Zip::BodyReader {
public:
	static constexpr size_t chunk_size = 65536;

	BodyReader(Handle &archive, uint64_t archive_size, char *chunk)
	    : archive(archive), archive_size(archive_size), chunk(chunk) {}

	// Reads the local header at local and, after it, what the tail guesses of the name and extra
	// field, and as much of the body as fits the chunk.
	Outcome StartAtHeader(uint64_t local, uint32_t tail, uint64_t length) {
		constexpr uint64_t header_size = 30;
		if (local > archive_size || archive_size - local < header_size)
			return Outcome::CannotOpen;
		uint64_t want = header_size + tail + (length < chunk_size ? length : chunk_size);
		if (want > chunk_size)
			want = chunk_size;
		if (want > archive_size - local)
			want = archive_size - local;
		if (archive.Seek(int64_t(local), SeekStart) == -1 || archive.Read(chunk, size_t(want)) != want ||
		    std::memcmp(chunk, "PK\x03\x04", 4) != 0)
			return Outcome::CannotOpen;
		const unsigned char *header = reinterpret_cast<const unsigned char *>(chunk);
		const uint64_t skip = header_size + Le16(header + 26) + Le16(header + 28);
		const Outcome placed = StartAtBody(local + skip, length);
		// The bytes of the body that came with the header need no second read.
		if (placed == Outcome::Read && skip < want) {
			begin = chunk + skip;
			end = chunk + want;
			if (uint64_t(end - begin) > left)
				end = begin + left;
		}
		return placed;
	}
	Outcome StartAtBody(uint64_t at, uint64_t length) {
		position = at;
		left = length;
		begin = end = chunk;
		return length > archive_size || at > archive_size - length ? Outcome::CannotRead : Outcome::Read;
	}
	uint64_t Position() const { return position; }
	uint64_t Left() const { return left; }

	// Checks the password against the encryption header and moves past it.
	bool StartDeciphering(const char *password, unsigned long expected) {
		if (left < encryption_header_size)
			return false;
		if (size_t(end - begin) < encryption_header_size) {
			begin = end = chunk; // read again from the header on
			if (!Refill())
				return false;
		}
		keys = TraditionalKeys(password);
		deciphering = true;
		uint8_t check = 0;
		for (uint32_t i = 0; i < encryption_header_size; ++i)
			check = keys.Decrypt(uint8_t(begin[i]));
		Consume(encryption_header_size);
		return check == uint8_t(expected);
	}
	// The next piece of the body, or 0 bytes when none is left or it cannot be read (failed then
	// tells).
	size_t Next(const char *&bytes) {
		if (begin == end && left && !Refill())
			return 0;
		const size_t n = size_t(end - begin);
		if (deciphering)
			for (char *c = begin; c != end; ++c)
				*c = char(keys.Decrypt(uint8_t(*c)));
		bytes = begin;
		Consume(n);
		return n;
	}

	bool failed = false;

private:
	bool Refill() {
		const size_t n = left < chunk_size ? size_t(left) : chunk_size;
		if (archive.Seek(int64_t(position), SeekStart) == -1 || archive.Read(chunk, n) != n) {
			failed = true;
			return false;
		}
		begin = chunk;
		end = chunk + n;
		return true;
	}
	void Consume(size_t n) {
		begin += n;
		position += n;
		left -= n;
	}

	Handle &archive;
	uint64_t archive_size;
	char *chunk;
	char *begin = nullptr; // the body's bytes read and not yet handed out, from position on
	char *end = nullptr;
	uint64_t position = 0;
	uint64_t left = 0;
	TraditionalKeys keys{""};
	bool deciphering = false;
};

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

// zlib's state for raw deflate streams, made once and reset for each entry.
struct Zip::Inflater {
	z_stream stream{};
	bool ready = false;
	~Inflater() {
		if (ready)
			inflateEnd(&stream);
	}
	bool Reset() {
		if (!ready)
			ready = inflateInit2(&stream, -MAX_WBITS) == Z_OK;
		else if (inflateReset(&stream) != Z_OK)
			return false;
		return ready;
	}
};

// The entry's uncompressed bytes into data, which holds its size and room bytes in all, checked
// against its CRC as they come: damaged data shows here, and each piece is summed while it is
// still in the cache. Room past the size lets zlib's fast decoder run to the stream's end.
Zip::Outcome Zip::Extract(const Entry &entry, char *data, uint64_t room) {
	if (entry.encrypted() && (password.empty() || entry.stored < encryption_header_size))
		return Outcome::CannotOpen;
	if (!ChunkReady())
		return Outcome::CannotRead;
	BodyReader body(*archive, archive_size, chunk.get());
	const Outcome located = Locate(entry, entry.stored, body);
	if (located != Outcome::Read)
		return located;
	if (entry.encrypted() &&
	    !body.StartDeciphering(password.c_str(), (entry.flag & 8) ? entry.dos_date >> 8 : entry.crc >> 24))
		return body.failed ? Outcome::CannotRead : Outcome::CannotOpen;

	uLong crc = crc32(0, nullptr, 0);
	uint64_t produced = 0;
	const char *bytes = nullptr;
	if (entry.method == 0) {
		if (body.Left() != entry.size)
			return Outcome::CannotRead;
		while (const size_t n = body.Next(bytes)) {
			std::memcpy(data + produced, bytes, n);
			crc = crc32(crc, reinterpret_cast<const Bytef *>(data + produced), uInt(n));
			produced += n;
		}
	} else {
		if (!inflater)
			inflater.reset(new (std::nothrow) Inflater);
		if (!inflater || !inflater->Reset())
			return Outcome::CannotRead;
		z_stream &stream = inflater->stream;
		stream.avail_in = 0;
		Bytef none; // zlib wants somewhere to write even when there is nothing to write
		constexpr uint64_t piece = 262144;
		for (;;) {
			if (!stream.avail_in) {
				stream.avail_in = uInt(body.Next(bytes));
				stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(bytes));
			}
			const uint64_t space = room - produced < piece ? room - produced : piece;
			Bytef *out = data ? reinterpret_cast<Bytef *>(data + produced) : &none;
			stream.next_out = out;
			stream.avail_out = uInt(space);
			const uInt offered = stream.avail_in;
			const int status = inflate(&stream, body.Left() ? Z_NO_FLUSH : Z_FINISH);
			const uint64_t made = space - stream.avail_out;
			crc = crc32(crc, out, uInt(made));
			produced += made;
			if (status == Z_STREAM_END)
				break;
			// Stuck: the body ended early, the stream is damaged, or it holds more than the entry.
			const bool moved = made || stream.avail_in != offered;
			if ((status != Z_OK && status != Z_BUF_ERROR) || !moved || body.failed)
				return Outcome::CannotRead;
		}
	}
	if (body.failed || produced != entry.size)
		return Outcome::CannotRead;
	return crc == entry.crc ? Outcome::Read : Outcome::CannotRead;
}

Zip::UnpackedCopy *Zip::Unpack(uint32_t number) {
	const Entry &entry = entries[number];
	// Sized once from the directory and inflated straight into place.
	UnpackedCopy *copy =
	    entry.size > UINT32_MAX
	        ? nullptr
	        : static_cast<UnpackedCopy *>(std::malloc(sizeof(UnpackedCopy) + size_t(entry.size) + inflate_slack));
	if (!copy) {
		error(format("Failed to allocate decompression space for '%1'").arg(EntryName(number)).c_str());
		return nullptr;
	}
	copy->size = entry.size;
	if (!Succeeded(Extract(entry, copy->bytes(), entry.size + inflate_slack), number)) {
		std::free(copy);
		return nullptr;
	}
	return copy;
}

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
