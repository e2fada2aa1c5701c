// Archives whose directory lies, found by fuzzing the zip driver. Each is written out byte by byte:
// one entry "a" and nothing else.
#include "engine/foundation/log.h"
#include "engine/io/memory_driver.h"
#include "engine/io/zip_driver.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// A huge allocation must show as a failure here, not be granted lazily by the address sanitizer.
extern "C" const char *__asan_default_options() { return "allocator_may_return_null=1:max_allocation_size_mb=512"; }

namespace {

using vx::io::Handle;
using vx::io::Memory;
using vx::io::Zip;

std::string Text(const vx::string &s) { return s.text(); }

std::vector<std::string> logged;
void Record(const vx::log_queue &entries) {
	for (const vx::log_entry &e : entries)
		if (Text(e.level) == "error")
			logged.push_back(Text(e.message));
}

std::string Le16(uint16_t v) { return {char(v), char(v >> 8)}; }
std::string Le32(uint32_t v) { return Le16(uint16_t(v)) + Le16(uint16_t(v >> 16)); }

struct Claim {
	const char *what;
	uint16_t flag;
	uint16_t method;
	uint32_t stored; // compressed size
	uint32_t size;   // uncompressed size
	std::string data;
};

// Local header, data, central directory and its end record, the sizes as claimed.
std::string Archive(const Claim &c) {
	const std::string fields = Le16(c.flag) + Le16(c.method) + Le32(0) /* time, date */ + Le32(0) /* crc */ +
	                           Le32(c.stored) + Le32(c.size) + Le16(1) /* name length */ + Le16(0);
	const std::string local = "PK\x03\x04" + Le16(20) + fields + "a" + c.data;
	const std::string central = "PK\x01\x02" + Le16(20) + Le16(20) + fields + Le16(0) /* comment */ +
	                            Le16(0) /* disk */ + Le16(0) + Le32(0) /* attributes */ + Le32(0) /* offset */ + "a";
	return local + central + "PK\x05\x06" + Le32(0) + Le16(1) + Le16(1) + Le32(uint32_t(central.size())) +
	       Le32(uint32_t(local.size())) + Le16(0);
}

Handle *ArchiveHandle(const std::string &bytes) {
	vx::shared_ptr<Memory> memory(new Memory);
	std::unique_ptr<Handle> writer(memory->Open("archive.zip", vx::io::ModeWrite));
	writer->Write(bytes.data(), bytes.size());
	return memory->Open("archive.zip", vx::io::ModeRead);
}

TEST(ZipRegression, EntriesWhoseDirectoryLiesAreRefusedBeforeAnyAllocation) {
	const std::string empty_deflate("\x03\x00", 2);
	const Claim claims[] = {
	    // A few bytes claiming 3 GiB of compressed data that would unpack to 4 GiB: within deflate's
	    // ratio, but far beyond the archive.
	    {"deflated, sizes beyond the archive", 0, 8, 0xC0000000u, 0xFFFFFFF0u, empty_deflate},
	    // Stored and encrypted: it cannot unpack to more than its stored bytes.
	    {"encrypted stored, size beyond its bytes", 1, 0, 12, 0xFFFFFFF0u, std::string(12, 'x')},
	};
	for (const Claim &c : claims) {
		SCOPED_TRACE(c.what);
		vx::log_system log;
		vx::SetLogSystem(&log);
		log.signal.Connect(Record);
		logged.clear();
		vx::shared_ptr<Zip> zip(new Zip(ArchiveHandle(Archive(c)), "secret"));
		std::unique_ptr<Handle> handle(zip->Open("a"));
		EXPECT_EQ(handle, nullptr);
		vx::FlushLog();
		vx::SetLogSystem(nullptr);
		EXPECT_EQ(logged, std::vector<std::string>{"Failed to read file 'a'"});
	}
}

// minizip hands an entry of a method it cannot unpack (12 is bzip2) over as its compressed bytes,
// without checking them: that would read as the entry's content.
TEST(ZipRegression, EntriesOfOtherMethodsAreRefused) {
	vx::log_system log;
	vx::SetLogSystem(&log);
	log.signal.Connect(Record);
	logged.clear();
	vx::shared_ptr<Zip> zip(new Zip(ArchiveHandle(Archive({"bzip2", 0, 12, 9, 9, "BZh91AY&S"}))));
	std::unique_ptr<Handle> handle(zip->Open("a"));
	EXPECT_EQ(handle, nullptr);
	vx::FlushLog();
	vx::SetLogSystem(nullptr);
	EXPECT_EQ(logged, std::vector<std::string>{"Failed to open file 'a'"});
}

} // namespace
