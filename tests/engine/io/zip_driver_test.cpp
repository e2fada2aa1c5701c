#include "engine/io/zip_driver.h"

#include "engine/foundation/array.h"
#include "engine/io/cfile.h"
#include "engine/io/memory_driver.h"
#include "tests/engine/foundation/recorded_log.h"
#include "zip_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using vx::io::Handle;
using vx::io::Memory;
using vx::io::ModeRead;
using vx::io::ModeWrite;
using vx::io::SeekEnd;
using vx::io::SeekStart;
using vx::io::Zip;
using HandleOwner = std::unique_ptr<Handle>;
using vx::test::Text;

// Text long and repetitive enough that deflate really shrinks it.
std::string Filler(const std::string &seed, size_t size) {
	std::string text;
	for (size_t i = 0; text.size() < size; ++i)
		text += seed + std::to_string(i * 7919 % 1000) + " ";
	text.resize(size);
	return text;
}

// A read handle on the bytes, kept in a memory driver that the handle keeps alive.
Handle *ArchiveHandle(const std::string &bytes) {
	vx::shared_ptr<Memory> memory(new Memory);
	HandleOwner writer(memory->Open("archive.zip", ModeWrite));
	writer->Write(bytes.data(), bytes.size());
	return memory->Open("archive.zip", ModeRead);
}

// Long contents are compared through this, so that a failure does not print them.
std::string Digest(const std::string &text) {
	return std::to_string(text.size()) + " bytes, crc " +
	       std::to_string(crc32(0, reinterpret_cast<const Bytef *>(text.data()), uInt(text.size())));
}

std::string ReadAll(Handle &handle) {
	std::string text;
	char buffer[333];
	for (size_t n; (n = handle.Read(buffer, sizeof(buffer))) > 0;)
		text.append(buffer, n);
	return text;
}

const std::string small_text = "hello zip";
const std::string long_text = Filler("lorem", 50000);

const std::vector<ZipEntrySpec> sample_entries = {
    {"stored.txt", small_text, 0},
    {"deflated.txt", long_text, Z_DEFLATED},
    {"a/b.txt", "nested", Z_DEFLATED},
    {"empty.txt", "", Z_DEFLATED},
    {"dir/", "", 0},
};

class ZipDriverTest : public ::testing::Test {
protected:
	std::vector<std::string> Logged() { return log.Take(); }
	size_t CountLogged(const std::string &line) {
		const std::vector<std::string> lines = Logged();
		return size_t(std::count(lines.begin(), lines.end(), line));
	}
	vx::shared_ptr<Zip> Archive(const std::vector<ZipEntrySpec> &entries, const char *password = nullptr) {
		const std::string bytes = BuildZip(entries);
		EXPECT_FALSE(bytes.empty());
		vx::shared_ptr<Zip> zip(new Zip(ArchiveHandle(bytes), password));
		Logged();
		return zip;
	}
	// The entry's content, or "<none>" when it does not open.
	std::string Read(Zip &zip, const char *path) {
		HandleOwner handle(zip.Open(path));
		return handle ? ReadAll(*handle) : "<none>";
	}

	vx::test::RecordedLog log;
};

TEST_F(ZipDriverTest, ServesStoredAndCompressedEntries) {
	vx::shared_ptr<Zip> zip = Archive(sample_entries);
	struct Case {
		const char *path;
		const std::string &content;
		const char *mapping; // the debug line the open logs
	};
	const std::string nested = "nested", nothing;
	const Case cases[] = {
	    {"stored.txt", small_text, "debug|Mapping zip segment to 'stored.txt' @"},
	    {"deflated.txt", long_text, "debug|Mapping unzipped 'deflated.txt' to memory..."},
	    {"a/b.txt", nested, "debug|Mapping unzipped 'a/b.txt' to memory..."},
	    {"empty.txt", nothing, "debug|Mapping unzipped 'empty.txt' to memory..."},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.path);
		HandleOwner handle(zip->Open(c.path));
		ASSERT_NE(handle, nullptr);
		const std::vector<std::string> lines = Logged();
		ASSERT_EQ(lines.size(), 1u);
		EXPECT_EQ(lines[0].rfind(c.mapping, 0), 0u) << lines[0];

		EXPECT_EQ(handle->GetSize(), c.content.size());
		EXPECT_EQ(handle->Tell(), 0);
		EXPECT_EQ(Digest(ReadAll(*handle)), Digest(c.content));
		EXPECT_TRUE(handle->IsEOF());
		EXPECT_EQ(handle->Seek(0, SeekEnd), 0);
		EXPECT_EQ(handle->Tell(), int64_t(c.content.size()));
		if (c.content.size() > 4) {
			EXPECT_EQ(handle->Seek(-4, SeekEnd), 0);
			EXPECT_EQ(ReadAll(*handle), c.content.substr(c.content.size() - 4));
			EXPECT_EQ(handle->Seek(2, SeekStart), 0);
			EXPECT_EQ(handle->ReadByte(), c.content[2]);
		}
		if (std::string(c.mapping).find("unzipped") != std::string::npos) {
			// Unpacked copies seek as memory files do: clamped to the copy.
			EXPECT_EQ(handle->Seek(100, SeekEnd), 0);
			EXPECT_EQ(handle->Tell(), int64_t(c.content.size()));
			EXPECT_EQ(ReadAll(*handle), "");
			EXPECT_EQ(handle->Seek(-1, SeekStart), 0);
			EXPECT_EQ(handle->Tell(), 0);
			EXPECT_EQ(handle->Seek(1, vx::io::SeekRef(7)), -1);
			EXPECT_EQ(handle->Tell(), 0);
		}
		EXPECT_EQ(handle->Write("x", 1), 0u);
	}
	EXPECT_EQ(zip->GetCaps(), 11u);
}

TEST_F(ZipDriverTest, EntryNamesAreCleanedThenComparedCaseSensitively) {
	vx::shared_ptr<Zip> zip = Archive(sample_entries);
	EXPECT_EQ(Read(*zip, "a\\b.txt"), "nested");
	EXPECT_EQ(Read(*zip, "a//./b.txt"), "nested");
	EXPECT_EQ(Read(*zip, "x/../a/b.txt"), "nested");
	EXPECT_EQ(Read(*zip, "A/B.TXT"), "<none>");
	EXPECT_EQ(Read(*zip, "Stored.txt"), "<none>");
	EXPECT_EQ(Read(*zip, "missing"), "<none>");
	EXPECT_EQ(Read(*zip, ""), "<none>");
	EXPECT_EQ(zip->Open("stored.txt", ModeWrite), nullptr);
	for (const std::string &line : Logged())
		EXPECT_EQ(line.rfind("debug|", 0), 0u) << line; // refusals are silent
	EXPECT_TRUE(zip->FileExists("deflated.txt"));
	EXPECT_FALSE(zip->FileExists("nope"));
	EXPECT_EQ(Text(zip->FileHash("empty.txt")), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
	EXPECT_FALSE(zip->IsDir("dir"));
	EXPECT_FALSE(zip->Delete("stored.txt"));
}

TEST_F(ZipDriverTest, HandlesOnOneCompressedEntryShareOneUnpackedCopy) {
	vx::shared_ptr<Zip> zip = Archive(sample_entries);
	const std::string mapping = "debug|Mapping unzipped 'deflated.txt' to memory...";
	HandleOwner first(zip->Open("deflated.txt"));
	HandleOwner second(zip->Open("x/../deflated.txt"));
	ASSERT_TRUE(first && second);
	EXPECT_EQ(CountLogged(mapping), 1u);
	// Each handle has its own position on the shared copy.
	first->Seek(100, SeekStart);
	EXPECT_EQ(Digest(ReadAll(*second)), Digest(long_text));
	EXPECT_EQ(Digest(ReadAll(*first)), Digest(long_text.substr(100)));

	first.reset();
	HandleOwner third(zip->Open("deflated.txt"));
	EXPECT_EQ(CountLogged(mapping), 0u); // the copy outlives the first handle
	second.reset();
	third.reset();
	HandleOwner fourth(zip->Open("deflated.txt"));
	EXPECT_EQ(CountLogged(mapping), 1u); // the last close freed it
	EXPECT_EQ(Digest(ReadAll(*fourth)), Digest(long_text));
}

TEST_F(ZipDriverTest, CopiesOfDifferentEntriesAreFreedInAnyCloseOrder) {
	vx::shared_ptr<Zip> zip = Archive(sample_entries);
	for (bool nested_first : {false, true}) {
		HandleOwner deflated(zip->Open("deflated.txt"));
		HandleOwner nested(zip->Open("a/b.txt"));
		EXPECT_EQ(Logged().size(), 2u);
		if (nested_first)
			nested.reset();
		deflated.reset();
		nested.reset();
		EXPECT_EQ(Digest(Read(*zip, "deflated.txt")), Digest(long_text));
		EXPECT_EQ(Read(*zip, "a/b.txt"), "nested");
		EXPECT_EQ(Logged().size(), 2u); // both unpacked again
	}
}

TEST_F(ZipDriverTest, AClosedHandleReadsNothing) {
	vx::shared_ptr<Zip> zip = Archive(sample_entries);
	for (const char *path : {"stored.txt", "deflated.txt"}) {
		HandleOwner handle(zip->Open(path));
		ASSERT_NE(handle, nullptr);
		zip->Close(*handle);
		zip->Close(*handle); // harmless when repeated
		char byte;
		EXPECT_EQ(handle->Read(&byte, 1), 0u);
		EXPECT_EQ(handle->Tell(), -1);
		EXPECT_EQ(handle->Seek(0, SeekStart), -1);
	}
	EXPECT_EQ(Digest(Read(*zip, "deflated.txt")), Digest(long_text));
}

TEST_F(ZipDriverTest, WithoutAnArchiveEveryOpenFails) {
	const std::string expected = "error|Cannot open file with no archive support";
	vx::shared_ptr<Zip> none(new Zip);
	EXPECT_EQ(none->Open("x"), nullptr);
	EXPECT_EQ(Logged(), std::vector<std::string>{expected});

	vx::shared_ptr<Zip> garbage(new Zip);
	EXPECT_FALSE(garbage->SetArchive(ArchiveHandle("this is not a zip archive at all")));
	EXPECT_EQ(garbage->Open("x"), nullptr);
	EXPECT_EQ(Logged(), std::vector<std::string>{expected});

	// A later archive replaces the failed one; no archive at all is accepted too.
	EXPECT_TRUE(garbage->SetArchive(ArchiveHandle(BuildZip(sample_entries))));
	EXPECT_EQ(Read(*garbage, "stored.txt"), small_text);
	EXPECT_TRUE(garbage->SetArchive(nullptr));
	EXPECT_EQ(garbage->Open("stored.txt"), nullptr);
}

TEST_F(ZipDriverTest, ReadsAnArchiveOnTheHostFileSystem) {
	TemporaryDirectory directory;
	WriteHostFile(directory / "game.zip", BuildZip(sample_entries));
	vx::shared_ptr<vx::io::CFile> host(new vx::io::CFile(directory.path.c_str()));
	vx::shared_ptr<Zip> zip(new Zip(host->Open("game.zip")));
	EXPECT_EQ(Read(*zip, "stored.txt"), small_text);
	EXPECT_EQ(Digest(Read(*zip, "deflated.txt")), Digest(long_text));
}

TEST_F(ZipDriverTest, EncryptedEntriesNeedTheirPassword) {
	const std::vector<ZipEntrySpec> entries = {
	    {"secret_deflated.txt", long_text, Z_DEFLATED, "opensesame"},
	    {"secret_stored.txt", small_text, 0, "opensesame"},
	    {"plain.txt", "plain", 0},
	};
	struct Case {
		const char *password;
		bool opens;
	};
	for (const Case &c : {Case{"opensesame", true}, Case{nullptr, false}, Case{"wrong", false}, Case{"", false}}) {
		SCOPED_TRACE(c.password ? c.password : "<no password>");
		vx::shared_ptr<Zip> zip = Archive(entries, c.password);
		for (const char *path : {"secret_deflated.txt", "secret_stored.txt"}) {
			const std::string content = Read(*zip, path);
			const std::vector<std::string> lines = Logged();
			if (c.opens) {
				EXPECT_EQ(Digest(content), Digest(path == std::string("secret_stored.txt") ? small_text : long_text));
			} else {
				// Never the ciphertext.
				EXPECT_EQ(content, "<none>");
				EXPECT_EQ(lines.back(), std::string("error|Failed to open file '") + path + "'");
			}
		}
		EXPECT_EQ(Read(*zip, "plain.txt"), "plain"); // the password does not apply to plain entries
	}
}

// Bodies longer than the pieces the driver reads and unpacks them in, at odd sizes.
TEST_F(ZipDriverTest, LargeEntriesUnpackWholeInEveryForm) {
	std::string noisy(700001, '\0');
	uint32_t state = 7;
	for (char &c : noisy) {
		state = state * 1664525u + 1013904223u;
		c = char(state >> 24);
	}
	const std::string text = Filler("ipsum", 900007);
	const std::vector<ZipEntrySpec> entries = {
	    {"text.txt", text, Z_DEFLATED},
	    {"noisy.bin", noisy, Z_DEFLATED}, // barely shrinks: many input pieces
	    {"secret_text.txt", text, Z_DEFLATED, "key"},
	    {"secret_noisy.bin", noisy, 0, "key"},
	};
	vx::shared_ptr<Zip> zip = Archive(entries, "key");
	for (const ZipEntrySpec &entry : entries) {
		SCOPED_TRACE(entry.name);
		EXPECT_EQ(Digest(Read(*zip, entry.name.c_str())), Digest(entry.content));
	}
}

// The directory's extra field only hints at where an entry's body starts: the local header says
// where it does, however long its own extra field is.
TEST_F(ZipDriverTest, LocalExtraFieldsOfAnyLengthAreSkipped) {
	struct Case {
		size_t local, central; // extra data lengths
	};
	// Shorter and longer than the directory's, one leaving 3 bytes of a 21-byte body in the first
	// read (less than an encryption header), one longer than the first read.
	for (const Case &c : {Case{0, 96}, Case{96, 0}, Case{14, 0}, Case{60000, 0}, Case{50, 50}}) {
		SCOPED_TRACE(std::to_string(c.local) + " / " + std::to_string(c.central));
		const std::string local = UnknownExtraField(c.local), central = UnknownExtraField(c.central);
		std::vector<ZipEntrySpec> entries = {
		    {"stored.txt", small_text, 0},
		    {"deflated.txt", long_text, Z_DEFLATED},
		    {"secret_stored.txt", small_text, 0, "key"},
		    {"secret_deflated.txt", "tiny", Z_DEFLATED, "key"},
		};
		for (ZipEntrySpec &entry : entries) {
			entry.local_extra = local;
			entry.central_extra = central;
		}
		vx::shared_ptr<Zip> zip = Archive(entries, "key");
		for (const ZipEntrySpec &entry : entries)
			EXPECT_EQ(Digest(Read(*zip, entry.name.c_str())), Digest(entry.content)) << entry.name;
		for (const std::string &line : Logged())
			EXPECT_EQ(line.rfind("debug|", 0), 0u) << line;
	}
}

// A compressed entry's data is checked at its first read: the entry opens, and that read, whole or
// in pieces, gives nothing, as does every later one.
TEST_F(ZipDriverTest, DamagedCompressedDataIsRefused) {
	const std::string bytes = BuildZip({{"data.txt", long_text, Z_DEFLATED}});
	// The deflate stream starts after the 30-byte local header and the name.
	const size_t data_start = 30 + std::string("data.txt").size();
	std::string bad_header = bytes;
	bad_header[0] = 'X'; // the local header's signature
	struct Case {
		std::string archive;
		const char *error;
	};
	std::vector<Case> cases = {{bad_header, "error|Failed to open file 'data.txt'"}};
	for (size_t offset : {size_t(0), size_t(40), size_t(500), size_t(1000)}) {
		cases.push_back({bytes, "error|Failed to read file 'data.txt'"});
		cases.back().archive[data_start + offset] ^= 0x55;
	}
	for (const Case &c : cases) {
		for (size_t first_read : {long_text.size() + 8, size_t(100)}) {
			SCOPED_TRACE(std::to_string(&c - cases.data()) + ", first read " + std::to_string(first_read));
			vx::shared_ptr<Zip> zip(new Zip(ArchiveHandle(c.archive)));
			HandleOwner handle(zip->Open("data.txt"));
			ASSERT_NE(handle, nullptr);
			Logged();
			// Whatever a whole read had begun to write is zeroed; nothing past the entry is touched.
			std::string buffer(long_text.size() + 8, '#');
			EXPECT_EQ(handle->Read(buffer.data(), first_read), 0u);
			EXPECT_EQ(Logged(), std::vector<std::string>{c.error});
			if (first_read > long_text.size())
				EXPECT_EQ(buffer, std::string(long_text.size(), '\0') + "########");
			else
				EXPECT_EQ(buffer, std::string(long_text.size() + 8, '#'));
			// Refused for good: no position, so a loop reading until the end ends.
			EXPECT_EQ(handle->Seek(0, SeekStart), -1);
			EXPECT_EQ(ReadAll(*handle), "");
			EXPECT_EQ(handle->Tell(), -1);
			EXPECT_TRUE(handle->IsEOF());
			EXPECT_EQ(Logged(), std::vector<std::string>{}); // refused once
		}
	}
	// A small entry is checked before any of its bytes reach the caller: a failed whole read leaves
	// the buffer as it was, and a typed read gives 0, as a read of nothing does.
	std::string tiny = BuildZip({{"tiny", "abcd", Z_DEFLATED}});
	tiny[30 + 4 + 1] ^= 0x40;
	vx::shared_ptr<Zip> zip(new Zip(ArchiveHandle(tiny)));
	HandleOwner whole(zip->Open("tiny")), typed(zip->Open("tiny"));
	ASSERT_TRUE(whole && typed);
	char buffer[8] = {'#', '#', '#', '#', '#', '#', '#', '#'};
	EXPECT_EQ(whole->Read(buffer, sizeof(buffer)), 0u);
	EXPECT_EQ(std::string(buffer, sizeof(buffer)), "########");
	EXPECT_EQ(typed->ReadInt(), 0);
}

// An entry the directory calls empty is checked at its first read too: here its data holds more.
TEST_F(ZipDriverTest, AnEmptyEntryIsCheckedAtItsFirstRead) {
	std::string bytes = BuildZip({{"e.txt", small_text, Z_DEFLATED}});
	const size_t central = bytes.find("PK\x01\x02");
	ASSERT_NE(central, std::string::npos);
	// The uncompressed sizes, in the local header (at 22) and in the directory (at 24).
	for (size_t field : {size_t(22), central + 24})
		bytes.replace(field, 4, std::string(4, '\0'));
	vx::shared_ptr<Zip> zip(new Zip(ArchiveHandle(bytes)));
	for (size_t count : {size_t(0), size_t(10)}) {
		HandleOwner handle(zip->Open("e.txt"));
		ASSERT_NE(handle, nullptr);
		EXPECT_EQ(handle->GetSize(), 0u);
		Logged();
		char buffer[10];
		EXPECT_EQ(handle->Read(buffer, count), 0u);
		EXPECT_EQ(Logged(), std::vector<std::string>{"error|Failed to read file 'e.txt'"}) << count;
	}
}

// A stored entry reaching past the archive's end, or a compressed one claiming more than deflate
// can expand to, comes from a damaged directory.
TEST_F(ZipDriverTest, EntriesClaimingImpossibleSizesAreRefused) {
	for (int method : {0, Z_DEFLATED}) {
		SCOPED_TRACE(method);
		std::string bytes = BuildZip({{"entry.txt", small_text, method}});
		// The uncompressed size in the local header (at 22 from its signature) and in the central
		// directory (at 24) grows to 1 GiB; a stored entry's compressed size (18 and 20) with it.
		const size_t central = bytes.find("PK\x01\x02");
		ASSERT_NE(central, std::string::npos);
		std::vector<size_t> fields = {22, central + 24};
		if (method == 0)
			fields.insert(fields.end(), {18, central + 20});
		for (size_t field : fields)
			bytes[field + 3] = 0x40;
		vx::shared_ptr<Zip> zip(new Zip(ArchiveHandle(bytes)));
		Logged();
		EXPECT_EQ(Read(*zip, "entry.txt"), "<none>");
		EXPECT_EQ(Logged().back(), "error|Failed to read file 'entry.txt'");
	}
}

// Whatever byte is damaged, or wherever the archive is cut, a compressed entry either reads back
// whole and intact or does not open; nothing crashes.
TEST_F(ZipDriverTest, AnyDamageGivesTheContentOrARefusal) {
	const std::vector<ZipEntrySpec> entries = {
	    {"one.txt", Filler("one", 300), Z_DEFLATED},
	    {"two.txt", Filler("two", 200), Z_DEFLATED},
	    {"three.txt", "three", 0},
	};
	const std::string bytes = BuildZip(entries);
	// Read whole through one handle, in small pieces through another.
	auto check = [&](const std::string &damaged) {
		vx::shared_ptr<Zip> zip(new Zip(ArchiveHandle(damaged)));
		for (const ZipEntrySpec &entry : entries) {
			HandleOwner whole(zip->Open(entry.name.c_str())), pieces(zip->Open(entry.name.c_str()));
			if (!whole || !pieces) {
				EXPECT_EQ(whole, pieces) << entry.name;
				continue;
			}
			std::string content(entry.content.size(), '\0');
			content.resize(whole->Read(content.data(), content.size()));
			std::string in_pieces;
			char piece[7];
			for (size_t n; (n = pieces->Read(piece, sizeof(piece))) > 0;)
				in_pieces.append(piece, n);
			if (entry.method) {
				if (!content.empty())
					EXPECT_EQ(Digest(content), Digest(entry.content)) << entry.name;
				if (!in_pieces.empty())
					EXPECT_EQ(Digest(in_pieces), Digest(entry.content)) << entry.name;
			}
		}
		Logged();
	};
	for (size_t at = 0; at < bytes.size(); ++at) {
		SCOPED_TRACE(at);
		for (uint8_t mask : {0x01, 0x80, 0xff}) {
			std::string damaged = bytes;
			damaged[at] ^= char(mask);
			check(damaged);
		}
		check(bytes.substr(0, at));
	}
}

// A first read from the start that takes in the whole entry inflates it into the caller's memory;
// any later read after a seek back, and any read through another handle, works as before.
TEST_F(ZipDriverTest, WholeReadsAndReadsInPiecesAgree) {
	const std::vector<ZipEntrySpec> entries = {
	    {"deflated.txt", long_text, Z_DEFLATED},
	    {"large.txt", Filler("large", 900007), Z_DEFLATED}, // more than one piece of output
	    {"small.txt", Filler("small", 8192), Z_DEFLATED},   // the largest unpacked on the side
	    {"larger.txt", Filler("small", 8193), Z_DEFLATED},  // the smallest unpacked in place
	    {"tiny.txt", "tiny", Z_DEFLATED},
	    {"stored.txt", long_text, 0},
	    {"empty.txt", "", Z_DEFLATED},
	};
	vx::shared_ptr<Zip> zip = Archive(entries);
	for (const ZipEntrySpec &entry : entries) {
		SCOPED_TRACE(entry.name);
		const std::string &text = entry.content;
		for (size_t extra : {size_t(0), size_t(1), size_t(4096)}) {
			HandleOwner handle(zip->Open(entry.name.c_str()));
			ASSERT_NE(handle, nullptr);
			// Bytes past the entry stay as they were.
			std::string buffer(text.size() + extra, '#');
			ASSERT_EQ(handle->Read(buffer.data(), buffer.size()), text.size());
			EXPECT_EQ(Digest(buffer), Digest(text + std::string(extra, '#')));
			EXPECT_EQ(handle->Tell(), int64_t(text.size()));
			EXPECT_TRUE(handle->IsEOF());
			EXPECT_EQ(ReadAll(*handle), "");
			// Back into the entry: it is unpacked now, and read from there.
			if (text.size() > 100) {
				EXPECT_EQ(handle->Seek(100, SeekStart), 0);
				EXPECT_EQ(Digest(ReadAll(*handle)), Digest(text.substr(100)));
				EXPECT_EQ(handle->Seek(-10, SeekEnd), 0);
				EXPECT_EQ(handle->Tell(), int64_t(text.size() - 10));
				handle->Rewind();
				std::string again(text.size(), '\0');
				EXPECT_EQ(handle->Read(again.data(), again.size()), text.size());
				EXPECT_EQ(Digest(again), Digest(text));
			}
		}
		// Two handles at once, in either order: one reads whole, the other in pieces.
		for (bool whole_first : {true, false}) {
			HandleOwner whole(zip->Open(entry.name.c_str())), pieces(zip->Open(entry.name.c_str()));
			ASSERT_TRUE(whole && pieces);
			std::string first(text.size() > 10 ? 10 : text.size(), '\0');
			std::string all(text.size(), '\0');
			if (whole_first)
				EXPECT_EQ(whole->Read(all.data(), all.size()), text.size());
			EXPECT_EQ(pieces->Read(first.data(), first.size()), first.size());
			if (!whole_first)
				EXPECT_EQ(whole->Read(all.data(), all.size()), text.size());
			EXPECT_EQ(first, text.substr(0, first.size()));
			EXPECT_EQ(Digest(first + ReadAll(*pieces)), Digest(text));
			EXPECT_EQ(Digest(all), Digest(text));
		}
		// A first read after a seek, or smaller than the entry, reads the shared copy.
		HandleOwner seeking(zip->Open(entry.name.c_str()));
		EXPECT_EQ(seeking->Seek(3, SeekStart), 0);
		EXPECT_EQ(seeking->Seek(-3, vx::io::SeekCurrent), 0);
		EXPECT_EQ(Digest(ReadAll(*seeking)), Digest(text));
	}
	// Only the mapping lines: nothing was refused.
	for (const std::string &line : Logged())
		EXPECT_EQ(line.rfind("debug|Mapping", 0), 0u) << line;
}

// Every whole-file helper reads a compressed entry in one read.
TEST_F(ZipDriverTest, WholeFileHelpersReadCompressedEntries) {
	vx::shared_ptr<Zip> zip = Archive(sample_entries);
	vx::ByteArray data;
	ASSERT_TRUE(zip->FileLoad("deflated.txt", data));
	EXPECT_EQ(Digest(std::string(data.data(), data.data() + data.count())), Digest(long_text));
	EXPECT_EQ(Digest(zip->FileToString("a/b.txt").text()), Digest("nested"));
	EXPECT_TRUE(zip->FileExists("deflated.txt"));
	EXPECT_EQ(zip->FileHash("empty.txt"), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
}

TEST_F(ZipDriverTest, HandlesWorkFromSeveralThreads) {
	vx::shared_ptr<Zip> zip = Archive(sample_entries);
	std::vector<std::thread> threads;
	std::vector<int> failures(4, 0);
	for (int t = 0; t < 4; ++t)
		threads.emplace_back([&, t] {
			for (int i = 0; i < 100; ++i) {
				const bool stored = (i + t) % 2 == 0;
				const std::string &text = stored ? small_text : long_text;
				HandleOwner handle(zip->Open(stored ? "stored.txt" : "deflated.txt"));
				if (!handle) {
					++failures[t];
					continue;
				}
				// Every third read of the compressed entry is whole, the others in pieces.
				std::string whole(i % 3 ? 0 : text.size(), '\0');
				whole.resize(handle->Read(whole.data(), whole.size()));
				if (whole + ReadAll(*handle) != text)
					++failures[t];
			}
		});
	for (std::thread &thread : threads)
		thread.join();
	EXPECT_EQ(failures, std::vector<int>(4, 0));
}

// Threads racing for the first read of one handle: one of them reads the entry whole, the others
// read nothing, however the race ends.
TEST_F(ZipDriverTest, OneHandleReadWholeFromSeveralThreadsAtOnce) {
	vx::shared_ptr<Zip> zip = Archive(sample_entries);
	for (int round = 0; round < 20; ++round) {
		HandleOwner handle(zip->Open("deflated.txt"));
		ASSERT_NE(handle, nullptr);
		std::vector<std::string> read(4, std::string(long_text.size(), '\0'));
		std::vector<std::thread> threads;
		for (std::string &into : read)
			threads.emplace_back([&] { into.resize(handle->Read(into.data(), into.size())); });
		for (std::thread &thread : threads)
			thread.join();
		std::sort(read.begin(), read.end(),
		          [](const std::string &a, const std::string &b) { return a.size() < b.size(); });
		EXPECT_EQ(read[0] + read[1] + read[2], "");
		EXPECT_EQ(Digest(read[3]), Digest(long_text));
	}
}

TEST(ZipSafety, TheArchiveIsNotReplacedWhileItsFilesAreOpen) {
	const std::string first = BuildZip({{"s", small_text, 0}, {"d", long_text}});
	const std::string second = BuildZip({{"other", "x", 0}});
	vx::shared_ptr<Zip> zip(new Zip(ArchiveHandle(first)));
	for (const char *name : {"s", "d"}) {
		HandleOwner open(zip->Open(name));
		ASSERT_NE(open, nullptr);
		EXPECT_FALSE(zip->SetArchive(ArchiveHandle(second))) << name;
		EXPECT_EQ(ReadAll(*open), std::string(name) == "s" ? small_text : long_text) << name;
	}
	// Once they are closed it may go.
	EXPECT_TRUE(zip->SetArchive(ArchiveHandle(second)));
	EXPECT_EQ(HandleOwner(zip->Open("s")), nullptr);
	EXPECT_NE(HandleOwner(zip->Open("other")), nullptr);
}

TEST(ZipSafety, DamagedStoredEntriesAreRefused) {
	std::string archive = BuildZip({{"a", small_text, 0}, {"b", small_text, 0}});
	{
		vx::shared_ptr<Zip> zip(new Zip(ArchiveHandle(archive)));
		HandleOwner intact(zip->Open("a"));
		ASSERT_NE(intact, nullptr);
		EXPECT_EQ(ReadAll(*intact), small_text);
	}
	// One byte of a's content changed.
	std::string damaged = archive;
	damaged[damaged.find(small_text)] ^= 1;
	// a's sizes (local and central) claim six more bytes: they would be the next header's.
	std::string overstated = archive;
	for (size_t at = 0; (at = overstated.find(std::string("\x09\0\0\0\x09\0\0\0", 8), at)) != std::string::npos;
	     at += 8) {
		overstated[at] = 15;
		overstated[at + 4] = 15;
	}
	ASSERT_NE(overstated, archive);
	for (const std::string *bytes : {&damaged, &overstated}) {
		vx::shared_ptr<Zip> zip(new Zip(ArchiveHandle(*bytes)));
		EXPECT_EQ(HandleOwner(zip->Open("a")), nullptr);
	}
}

TEST(ZipSafety, EveryEntryOfALargeArchiveOpensByName) {
	std::vector<ZipEntrySpec> entries;
	for (int i = 0; i < 2000; ++i)
		entries.push_back(
		    {"dir/" + std::to_string(i) + ".txt", Filler(std::to_string(i), 200), i % 2 ? 0 : Z_DEFLATED});
	vx::shared_ptr<Zip> zip(new Zip(ArchiveHandle(BuildZip(entries))));
	for (const ZipEntrySpec &entry : entries) {
		HandleOwner handle(zip->Open(vx::string(entry.name.c_str())));
		ASSERT_NE(handle, nullptr) << entry.name;
		EXPECT_EQ(ReadAll(*handle), entry.content) << entry.name;
	}
	EXPECT_EQ(HandleOwner(zip->Open("dir/2000.txt")), nullptr);
	EXPECT_EQ(HandleOwner(zip->Open("DIR/1.txt")), nullptr);
}

// More entries than a 16-bit count holds: the directory ends in its zip64 form.
TEST(ZipSafety, EntriesPastSixteenBitCountsOpenByName) {
	constexpr int count = 70000;
	std::vector<ZipEntrySpec> entries;
	for (int i = 0; i < count; ++i)
		entries.push_back({std::to_string(i), std::to_string(i * 3), 0});
	entries.back().method = Z_DEFLATED;
	vx::shared_ptr<Zip> zip(new Zip(ArchiveHandle(BuildZip(entries))));
	for (int i : {0, 1, 65534, 65535, 65536, 65537, count - 2, count - 1}) {
		HandleOwner handle(zip->Open(vx::string(std::to_string(i).c_str())));
		ASSERT_NE(handle, nullptr) << i;
		EXPECT_EQ(ReadAll(*handle), std::to_string(i * 3)) << i;
	}
	EXPECT_EQ(HandleOwner(zip->Open(vx::string(std::to_string(count).c_str()))), nullptr);
}

} // namespace
