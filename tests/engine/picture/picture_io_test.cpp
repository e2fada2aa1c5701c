/*
 * Checks how a codec registry chooses codecs for loading and saving, with fake codecs that record
 * each call and answer as their fields tell them. The fixture puts a ten-byte file in memory and
 * registers fakes; each registry test then drives loads, saves or lookups and compares the codecs'
 * records, the log lines and the stored files. Taking the log also empties it, so a check covers
 * only what was logged since the previous one. A further test covers the view through which codecs
 * reach a picture, and the last one loads on several threads during registration.
 */
#include "engine/picture/picture_io.h"
#include "engine/picture/picture_view.h"
#include "tests/engine/foundation/recorded_log.h"
#include "tests/engine/io/memory_files.h"
#include "tests/engine/picture/picture_test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

using vx::Picture;
using Lines = std::vector<std::string>;

// A codec that records how it is called and does what its settings say.
class FakeCodec : public vx::IPictureCodec {
public:
	// Both pointers are kept as given, without copying the text, so the strings must outlive the
	// codec.
	FakeCodec(const char *name, const char *extensions = "") : name(name), extensions(extensions) {}

	// The position is noted before anything is read, so it shows where the registry left the file
	// for this codec. Reading bytes_to_read bytes then moves the file on, even when the load is
	// going to fail.
	bool Load(vx::io::Handle &file, vx::IPicture &picture) override {
		++loads;
		load_position = file.Tell();
		std::vector<uint8_t> bytes(bytes_to_read);
		if (bytes_to_read)
			file.Read(bytes.data(), bytes.size());
		if (load_result && fill_picture) {
			if (!picture.AllocAs(2, 1, Picture::RGB8))
				return false;
			// The stride is 2 pixels of 3 bytes, so the single row receives the six values 10 to
			// 15.
			for (uint64_t i = 0; i < picture.GetStride(); ++i)
				static_cast<uint8_t *>(picture.GetData())[i] = uint8_t(10 + i);
		}
		return load_result;
	}
	bool Save(vx::io::Handle &file, vx::IPicture &picture, const char *parameters) override {
		++saves;
		saved_parameters = parameters ? parameters : "<null>";
		// Tries to change the picture in the middle of the save. The text below is built
		// afterwards, so a change that went through would also show there as 1x1.
		realloc_during_save = picture.AllocAs(1, 1, Picture::Gray8);
		const std::string text =
		    "saved " + std::to_string(picture.GetWidth()) + "x" + std::to_string(picture.GetHeight());
		// Written even when save_result is false, so a failing save has already produced output by
		// the time it reports failure.
		file.Write(text.data(), text.size());
		return save_result;
	}
	const char *GetName() const override { return name; }
	const char *GetSupportedExt() const override { return extensions; }

	const char *name;
	const char *extensions;
	size_t bytes_to_read = 0;
	bool load_result = false;
	bool fill_picture = false;
	bool save_result = true;

	// Atomic, as is load_position, because several threads call Load on the same codec in the race
	// test. Saves run on one thread and use a plain counter.
	std::atomic<int> loads{0};
	int saves = 0;
	std::atomic<int64_t> load_position{-1};
	std::string saved_parameters;
	// Starts as true, so a test that expects false passes only if Save ran and the reallocation
	// was refused.
	bool realloc_during_save = true;
};

class PictureIOTest : public ::testing::Test, protected vx::test::MemoryFiles {
protected:
	PictureIOTest() { Put("image.bin", "0123456789"); }

	// Made by the test; the registry takes its own reference.
	FakeCodec *Add(vx::PictureIO &io, const char *name, const char *extensions = "") {
		auto *codec = new FakeCodec(name, extensions);
		// The test's reference is taken before registration, so the codec and its counters stay
		// readable whatever the registry does with its own.
		kept.emplace_back(codec);
		EXPECT_TRUE(io.AddCodec(codec));
		return codec;
	}

	vx::test::RecordedLog log;
	// Members are destroyed in reverse order: the registry goes first, then these references, then
	// the log.
	std::vector<vx::shared_ptr<FakeCodec>> kept;
	vx::PictureIO io;
	Picture picture;
};

TEST_F(PictureIOTest, WithoutCodecsNothingLoadsOrSaves) {
	EXPECT_FALSE(io.Load(picture, "image.bin"));
	EXPECT_EQ(log.Take(), Lines{"error|Failed to load picture 'image.bin'"});
	EXPECT_FALSE(io.Load(picture, "missing.bin"));
	EXPECT_EQ(log.Take(), Lines{});

	Picture source(1, 1, Picture::Gray8);
	EXPECT_FALSE(io.Save(source, "out.bin", "STB"));
	EXPECT_EQ(log.Take(), Lines{"error|Unknown codec 'STB' to save picture 'out.bin'"});
	EXPECT_EQ(Get("out.bin"), "<missing>");
	EXPECT_EQ(vx::test::Text(io.GetSupportedExt()), "");
}

TEST_F(PictureIOTest, ACodecNameIsRegisteredOnceAndComparedExactly) {
	FakeCodec *first = Add(io, "PNG");
	vx::shared_ptr<FakeCodec> second(new FakeCodec("PNG"));
	EXPECT_FALSE(io.AddCodec(second.get()));
	EXPECT_EQ(second->get_refcount(), 1); // no reference taken
	Add(io, "png");
	Add(io, "PNG ");
	EXPECT_FALSE(io.AddCodec(nullptr));

	// The duplicate and the null left no entry. Case and the trailing space make "PNG", "png" and
	// "PNG " three different names, held in the order they were added.
	EXPECT_EQ(io.codecs.size(), 3u);
	// One reference belongs to the fixture's list, the other to the registry.
	EXPECT_EQ(first->get_refcount(), 2);
	EXPECT_EQ(io.FindCodec("PNG"), first);
	EXPECT_EQ(io.FindCodec("png"), io.codecs[1]);
	EXPECT_EQ(io.FindCodec("PNG "), io.codecs[2]);
	EXPECT_EQ(io.FindCodec("PN"), nullptr);
	EXPECT_EQ(io.FindCodec(""), nullptr);
	EXPECT_EQ(io.FindCodec(nullptr), nullptr);
	EXPECT_EQ(log.Take(), Lines{});
}

TEST_F(PictureIOTest, ANamedCodecIsTheOnlyOneAsked) {
	FakeCodec *reader = Add(io, "A");
	// This codec would succeed if asked, so the failing load below shows that a named codec has no
	// fallback.
	reader->load_result = true;
	FakeCodec *named = Add(io, "B");

	EXPECT_FALSE(io.Load(picture, "image.bin", "B"));
	EXPECT_EQ(reader->loads, 0);
	EXPECT_EQ(named->loads, 1);
	EXPECT_EQ(log.Take(), Lines{}); // a named codec's failure is silent

	EXPECT_FALSE(io.Load(picture, "image.bin", "C"));
	EXPECT_EQ(log.Take(), Lines{"error|Unknown codec 'C' to load picture 'image.bin'"});
	// The file is opened first: a missing one fails before the name is looked at.
	EXPECT_FALSE(io.Load(picture, "missing.bin", "C"));
	EXPECT_EQ(log.Take(), Lines{});
	EXPECT_EQ(reader->loads + named->loads, 1);
}

TEST_F(PictureIOTest, EveryCodecTriesTheFileFromItsStartUntilOneReadsIt) {
	FakeCodec *partial = Add(io, "A");
	// Reads three bytes and then fails. Without a rewind the next codec would start at position 3
	// instead of 0.
	partial->bytes_to_read = 3;
	FakeCodec *reader = Add(io, "B");
	reader->load_result = true;
	reader->fill_picture = true;
	FakeCodec *last = Add(io, "C");

	ASSERT_TRUE(io.Load(picture, "image.bin"));
	EXPECT_EQ(partial->load_position, 0);
	EXPECT_EQ(reader->load_position, 0);
	EXPECT_EQ(last->loads, 0);
	EXPECT_EQ(picture.GetFormat(), Picture::RGB8);
	EXPECT_EQ(vx::test::Bytes(picture), (std::vector<uint8_t>{10, 11, 12, 13, 14, 15}));
	EXPECT_EQ(log.Take(), Lines{});

	reader->load_result = false;
	// Back to -1, meaning not called, so the 0 expected from the last codec must come from the
	// load below.
	partial->load_position = reader->load_position = last->load_position = -1;
	EXPECT_FALSE(io.Load(picture, "image.bin"));
	EXPECT_EQ(last->load_position, 0);
	EXPECT_EQ(log.Take(), Lines{"error|Failed to load picture 'image.bin'"});
	EXPECT_EQ(picture.GetFormat(), Picture::RGB8); // the registry itself never touches the picture
}

TEST_F(PictureIOTest, SavingWritesTheFileOnlyWhenTheCodecSucceeds) {
	FakeCodec *codec = Add(io, "STB");
	Picture source(3, 2, Picture::RGBA8);

	EXPECT_TRUE(io.Save(source, "out.tga", "STB", "format: tga"));
	EXPECT_EQ(codec->saved_parameters, "format: tga");
	EXPECT_FALSE(codec->realloc_during_save); // saving never changes the picture
	EXPECT_EQ(source.GetWidth(), 3u);
	EXPECT_EQ(Get("out.tga"), "saved 3x2");

	EXPECT_TRUE(io.Save(source, "out.tga", "STB"));
	EXPECT_EQ(codec->saved_parameters, "<null>");

	// The fake still writes "saved 5x5" before it fails. That text must not replace the earlier
	// file nor create a new one.
	codec->save_result = false;
	Picture other(5, 5, Picture::Gray8);
	EXPECT_FALSE(io.Save(other, "out.tga", "STB"));
	EXPECT_EQ(Get("out.tga"), "saved 3x2"); // the earlier file stays whole
	EXPECT_FALSE(io.Save(other, "new.tga", "STB"));
	EXPECT_EQ(Get("new.tga"), "<missing>");
	EXPECT_EQ(log.Take(), Lines{});

	const struct {
		const char *codec;
		const char *message;
	} unknown[] = {
	    {nullptr, "error|Unknown codec '' to save picture 'none.tga'"},
	    {"", "error|Unknown codec '' to save picture 'none.tga'"},
	    {"stb", "error|Unknown codec 'stb' to save picture 'none.tga'"},
	};
	for (const auto &row : unknown) {
		EXPECT_FALSE(io.Save(source, "none.tga", row.codec));
		EXPECT_EQ(log.Take(), Lines{row.message});
		EXPECT_EQ(Get("none.tga"), "<missing>");
	}
	// Two successful and two failed saves reached the codec; the unknown names did not.
	EXPECT_EQ(codec->saves, 4);
}

TEST_F(PictureIOTest, ExtensionsAreListedOnceInRegistrationOrder) {
	// The expected lists follow one rule: a comma ends an entry, text after the last comma counts
	// only if there is some, and repeats are dropped. So "a,," gives "a" and an empty entry, and
	// adding "b" makes "a,,b", while ",png,,x" loses its second empty entry. Spaces and case are
	// kept as part of an entry.
	const struct {
		std::vector<const char *> lists;
		const char *expected;
	} cases[] = {
	    {{"png,jpg", "jpg,bmp,"}, "png,jpg,bmp"},
	    {{"png, jpg"}, "png, jpg"},
	    {{"PNG", "png"}, "PNG,png"},
	    {{"", "tga"}, "tga"},
	    {{",png,,x"}, ",png,x"},
	    {{","}, ""},
	    {{"a,,", "b"}, "a,,b"},
	    {{}, ""},
	};
	for (const auto &row : cases) {
		// The names must differ, since a registry refuses a second codec of the same name.
		static const char *const names[] = {"first", "second", "third"};
		vx::PictureIO registry;
		for (size_t i = 0; i < row.lists.size(); ++i)
			Add(registry, names[i], row.lists[i]);
		EXPECT_EQ(vx::test::Text(registry.GetSupportedExt()), row.expected) << row.lists.size();
	}
}

TEST_F(PictureIOTest, TheViewForwardsToThePicture) {
	vx::IPictureImpl view(picture);
	EXPECT_EQ(view.GetFormat(), Picture::InvalidFormat);
	EXPECT_EQ(view.GetData(), nullptr);
	ASSERT_TRUE(view.AllocAs(5, 3, Picture::RGB16));
	EXPECT_EQ(view.GetWidth(), 5u);
	EXPECT_EQ(view.GetHeight(), 3u);
	EXPECT_EQ(view.GetStride(), 30u);
	EXPECT_EQ(view.GetFormat(), Picture::RGB16);
	EXPECT_EQ(view.GetData(), picture.GetData());
	EXPECT_FALSE(view.AllocAs(65536, 1, Picture::Gray8));
	EXPECT_EQ(view.GetFormat(), Picture::InvalidFormat);

	// Ownership passes only when adoption succeeds: this buffer now belongs to the picture, while
	// the refused one below is freed by the test.
	void *pixels = std::malloc(4);
	ASSERT_TRUE(view.AdoptPixels(pixels, 4, 2, 2, Picture::Gray8));
	EXPECT_EQ(picture.GetData(), pixels);
	// Saving views a constant picture: it takes nothing.
	const Picture &constant = picture;
	vx::IPictureImpl saving(constant);
	void *other = std::malloc(4);
	EXPECT_FALSE(saving.AdoptPixels(other, 4, 2, 2, Picture::Gray8));
	EXPECT_FALSE(saving.AllocAs(1, 1, Picture::Gray8));
	std::free(other);
}

// Loads on several threads while codecs are being added: the list never moves under a reader.
TEST_F(PictureIOTest, LoadsRaceWithRegistration) {
	// Registered first, so it is asked first and answers all 4 x 200 loads. The late codecs would
	// fail if they were asked.
	FakeCodec *reader = Add(io, "reader");
	reader->load_result = true;
	std::atomic<bool> failed{false};
	std::vector<std::thread> threads;
	for (int t = 0; t < 4; ++t)
		threads.emplace_back([&] {
			for (int i = 0; i < 200; ++i) {
				Picture own;
				if (!io.Load(own, "image.bin"))
					failed = true;
			}
		});
	std::vector<std::string> names;
	// The codecs point into these strings. Growing the vector could move short strings along with
	// their characters, so room for all 100 is made up front.
	names.reserve(100);
	for (int i = 0; i < 100; ++i) {
		names.push_back("late" + std::to_string(i));
		Add(io, names.back().c_str());
	}
	for (std::thread &thread : threads)
		thread.join();
	EXPECT_FALSE(failed);
	EXPECT_EQ(reader->loads, 800);
	// The names die with this function but the registry belongs to the fixture, so its entries are
	// dropped while their names still exist. The threads have been joined, so nobody is reading
	// the list.
	io.codecs.clear();
}

} // namespace
