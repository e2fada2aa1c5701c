// Opens the input as a zip archive through a memory handle, then opens and reads every entry the
// archive's directory lists, twice at once: whole in one read, then in pieces (from an unpacked
// copy). A compressed entry whose data is damaged opens without a position, and its reads give
// nothing. An input whose first byte is odd instead describes stored entries: a sound archive of
// them is built and one of its bytes damaged, and an entry may then be refused but never read as
// other bytes.
#include "engine/foundation/shared_object.h"
#include "engine/foundation/string.h"
#include "engine/io/handle.h"
#include "engine/io/memory_driver.h"
#include "engine/io/zip_driver.h"

#include <minizip/unzip.h>
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Bounds that keep one input fast whatever its directory claims.
constexpr size_t max_entries = 64;
constexpr size_t max_entry_read = 1 << 20;

[[noreturn]] void Broken(const char *promise) {
	std::fprintf(stderr, "zip driver broke its promise: %s\n", promise);
	std::abort();
}

void Expect(bool holds, const char *promise) {
	if (!holds)
		Broken(promise);
}

// minizip reading the input bytes in place, only to list the names the driver is then asked for.
struct Bytes {
	const uint8_t *data;
	uint64_t size;
	uint64_t position = 0;
};

voidpf ZCALLBACK OpenBytes(voidpf opaque, const void *, int) { return opaque; }
uLong ZCALLBACK ReadBytes(voidpf, voidpf stream, void *buffer, uLong count) {
	Bytes &bytes = *static_cast<Bytes *>(stream);
	const uint64_t left = bytes.position < bytes.size ? bytes.size - bytes.position : 0;
	const uint64_t n = count < left ? count : left;
	if (n)
		std::memcpy(buffer, bytes.data + bytes.position, n);
	bytes.position += n;
	return uLong(n);
}
uLong ZCALLBACK WriteBytes(voidpf, voidpf, const void *, uLong) { return 0; }
ZPOS64_T ZCALLBACK TellBytes(voidpf, voidpf stream) { return static_cast<Bytes *>(stream)->position; }
long ZCALLBACK SeekBytes(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
	Bytes &bytes = *static_cast<Bytes *>(stream);
	uint64_t base = origin == ZLIB_FILEFUNC_SEEK_SET   ? 0
	                : origin == ZLIB_FILEFUNC_SEEK_CUR ? bytes.position
	                                                   : bytes.size;
	if (offset > bytes.size || base + offset > bytes.size)
		return -1;
	bytes.position = base + offset;
	return 0;
}
int ZCALLBACK CloseBytes(voidpf, voidpf) { return 0; }
int ZCALLBACK ErrorBytes(voidpf, voidpf) { return 0; }

std::vector<std::string> ListNames(const uint8_t *data, size_t size) {
	Bytes bytes{data, size};
	zlib_filefunc64_def functions{};
	functions.zopen64_file = OpenBytes;
	functions.zread_file = ReadBytes;
	functions.zwrite_file = WriteBytes;
	functions.ztell64_file = TellBytes;
	functions.zseek64_file = SeekBytes;
	functions.zclose_file = CloseBytes;
	functions.zerror_file = ErrorBytes;
	functions.opaque = &bytes;
	std::vector<std::string> names;
	unzFile listing = unzOpen2_64(nullptr, &functions);
	if (!listing)
		return names;
	for (int status = unzGoToFirstFile(listing); status == UNZ_OK && names.size() < max_entries;
	     status = unzGoToNextFile(listing)) {
		char name[512];
		if (unzGetCurrentFileInfo64(listing, nullptr, name, sizeof(name), nullptr, 0, nullptr, 0) == UNZ_OK)
			names.push_back(name);
	}
	unzClose(listing);
	return names;
}

vx::io::Handle *ArchiveHandle(const uint8_t *data, size_t size) {
	vx::shared_ptr<vx::io::Memory> memory(new vx::io::Memory);
	std::unique_ptr<vx::io::Handle> writer(memory->Open(vx::string("archive.zip"), vx::io::ModeWrite));
	writer->Write(data, size);
	writer.reset();
	return memory->Open(vx::string("archive.zip"), vx::io::ModeRead);
}

// Reads the handle to its end (or the bound), a byte first so that even a small entry is read in
// pieces, and checks that position and size agree.
std::string ReadToEnd(vx::io::Handle &handle) {
	const uint64_t size = handle.GetSize();
	// A compressed entry whose data is refused has no position: it stands at its end and reads
	// nothing.
	if (handle.Tell() < 0) {
		char byte = 0;
		Expect(handle.IsEOF(), "a refused entry stands at its end");
		Expect(handle.Read(&byte, 1) == 0, "a refused entry reads nothing");
		return std::string();
	}
	Expect(handle.Tell() == 0, "an entry opens at its start");
	std::string content;
	char buffer[4096];
	for (size_t n, piece = 1; content.size() < max_entry_read && (n = handle.Read(buffer, piece)) > 0;
	     piece = sizeof(buffer))
		content.append(buffer, n);
	if (content.size() < max_entry_read)
		Expect(content.size() == size || content.empty(), "an entry reads as many bytes as its size, or none");
	return content;
}

// The whole entry in one read into a buffer larger than it; what lies past the entry stays.
std::string ReadWhole(vx::io::Handle &handle, uint64_t size) {
	std::string buffer(size_t(size) + 3, '#');
	const size_t n = handle.Read(buffer.data(), buffer.size());
	Expect(n == size || n == 0, "a whole read gives the entry or nothing");
	Expect(buffer.compare(size_t(size), 3, "###") == 0, "a whole read stays within the entry");
	return buffer.substr(0, n);
}

std::string Le16(uint32_t v) { return {char(v), char(v >> 8)}; }
std::string Le32(uint32_t v) { return Le16(v & 0xffff) + Le16(v >> 16); }

// An archive of stored entries named e0, e1, ...; offsets and CRCs as they should be.
std::string StoredArchive(const std::vector<std::string> &contents) {
	std::string local, central;
	for (size_t i = 0; i < contents.size(); ++i) {
		const std::string name = "e" + std::to_string(i);
		const std::string &content = contents[i];
		const uint32_t crc = uint32_t(crc32(0, reinterpret_cast<const Bytef *>(content.data()), uInt(content.size())));
		const std::string fields = Le16(0) /* flag */ + Le16(0) /* stored */ + Le32(0) /* time, date */ + Le32(crc) +
		                           Le32(uint32_t(content.size())) + Le32(uint32_t(content.size())) +
		                           Le16(uint32_t(name.size())) + Le16(0);
		central += "PK\x01\x02" + Le16(20) + Le16(20) + fields + Le16(0) + Le16(0) + Le16(0) + Le32(0) +
		           Le32(uint32_t(local.size())) + name;
		local += "PK\x03\x04" + Le16(20) + fields + name + content;
	}
	return local + central + "PK\x05\x06" + Le32(0) + Le16(uint32_t(contents.size())) +
	       Le16(uint32_t(contents.size())) + Le32(uint32_t(central.size())) + Le32(uint32_t(local.size())) + Le16(0);
}

void FuzzStoredEntries(const uint8_t *data, size_t size) {
	if (size < 4)
		return;
	const uint32_t damage_at = uint32_t(data[1]) << 8 | data[2];
	const uint8_t damage = data[3];
	std::vector<std::string> contents;
	for (size_t at = 4; at < size && contents.size() < 8;) {
		const size_t length = data[at++];
		const size_t taken = length < size - at ? length : size - at;
		contents.emplace_back(reinterpret_cast<const char *>(data + at), taken);
		at += taken;
	}
	std::string archive = StoredArchive(contents);
	archive[damage_at % archive.size()] ^= char(damage);
	vx::shared_ptr<vx::io::Zip> zip(
	    new vx::io::Zip(ArchiveHandle(reinterpret_cast<const uint8_t *>(archive.data()), archive.size())));
	for (size_t i = 0; i < contents.size(); ++i) {
		std::unique_ptr<vx::io::Handle> entry(zip->Open(vx::string(("e" + std::to_string(i)).c_str())));
		if (!entry) {
			Expect(damage != 0, "an intact stored entry opens");
			continue;
		}
		const std::string read = ReadToEnd(*entry);
		// A damaged method may make it a compressed entry, which opens and is refused at its read.
		bool known = read.empty() && damage != 0;
		for (const std::string &content : contents)
			known = known || read == content;
		Expect(known, "a stored entry reads as bytes that were stored, or nothing");
		if (damage == 0)
			Expect(read == contents[i], "an intact stored entry reads as its content");
	}
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	if (size && (data[0] & 1)) {
		FuzzStoredEntries(data, size);
		return 0;
	}
	// Always with a password: entries without encryption ignore it.
	vx::shared_ptr<vx::io::Zip> zip(new vx::io::Zip(ArchiveHandle(data, size), "secret"));
	for (const std::string &name : ListNames(data, size)) {
		std::unique_ptr<vx::io::Handle> first(zip->Open(vx::string(name.c_str())));
		if (!first)
			continue;
		const uint64_t size = first->GetSize();
		if (size >= max_entry_read)
			continue;
		const std::string content = ReadWhole(*first, size);
		std::unique_ptr<vx::io::Handle> second(zip->Open(vx::string(name.c_str())));
		Expect(second != nullptr, "an entry that opened once opens again");
		Expect(ReadToEnd(*second) == content, "an entry reads the same through every handle and every way");
		if (!content.empty()) {
			// Back to a middle byte from the end.
			const int64_t middle = int64_t(content.size() / 2);
			Expect(second->Seek(middle - int64_t(content.size()), vx::io::SeekEnd) == 0,
			       "an entry seeks within its size");
			char byte = 0;
			Expect(second->Read(&byte, 1) == 1 && byte == content[size_t(middle)], "a seek lands on the byte it names");
		}
		// The unpacked copy stays while another handle still reads it.
		first.reset();
		second->Rewind();
		Expect(ReadToEnd(*second) == content, "an entry stays readable while one handle is open");
	}
	return 0;
}
