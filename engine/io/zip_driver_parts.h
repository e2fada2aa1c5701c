#pragma once

// The zip driver's inner parts, shared by its files: what the directory says of an entry, the
// unpacked copies, the read window minizip reads through, the traditional encryption's keys and
// the reader of an entry's body. Only the zip driver's files include this.

#include "engine/io/handle.h"
#include "engine/io/read_window.h"
#include "engine/io/zip_driver.h"

#include <minizip/unzip.h>
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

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

inline constexpr uint32_t encryption_header_size = 12;

inline uint32_t Le32(const unsigned char *bytes) {
	return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

inline uint16_t Le16(const unsigned char *bytes) { return uint16_t(bytes[0] | bytes[1] << 8); }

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

} // namespace vx::io
