/*
 * Loads picture codecs from folders and sends pictures through them and back, by way of files in
 * memory. The fixture mounts a memory driver under "mem:", so Save and Load of the picture
 * registry run their full path without touching the disk. Saving names its codec, while loading
 * names none and lets the registered codecs try in turn. That makes the order in which the codecs
 * were loaded part of what is tested.
 */
#include "tests/host/plugins/support/plugin_test_support.h"

#include "engine/io/filesystem.h"
#include "engine/io/memory_driver.h"
#include "engine/picture/picture_io.h"
#include "host/load_plugins.h"
#include "tests/engine/foundation/recorded_log.h"
#include "tests/engine/picture/picture_test_support.h"

#include <filesystem>

namespace {

using namespace plugin_test;
using vx::Picture;

// Codec plug-ins loaded from a folder, and files in memory under "mem:".
class PictureCodecPlugins : public PluginTest {
protected:
	// The base fixture is set up first and torn down last, so the mount exists only inside its
	// lifetime.
	void SetUp() override {
		PluginTest::SetUp();
		vx::GetFilesystem()->Mount(memory.get(), "mem:");
	}
	void TearDown() override {
		vx::GetFilesystem()->Unmount(memory.get());
		PluginTest::TearDown();
	}

	vx::shared_ptr<vx::io::Memory> memory{new vx::io::Memory};
};

TEST_F(PictureCodecPlugins, StartUpLoadsNoCodecAndTheProgramFolderHoldsTheSTBCodec) {
	vx::PictureIO *io = vx::GetPictureIO();
	ASSERT_NE(io, nullptr);
	EXPECT_EQ(io->codecs.size(), 0u);

	// The count is zero before this call and one after it, so the codec comes from the folder scan
	// and not from start-up.
	ASSERT_TRUE(vx::core::LoadPlugins(PROGRAM_DIR));
	vx::IPictureCodec *codec = io->FindCodec("STB");
	ASSERT_NE(codec, nullptr);
	EXPECT_EQ(io->codecs.size(), 1u);
	EXPECT_EQ(vx::test::Text(io->GetSupportedExt()), "png,jpg,jpeg,bmp,tga,gif,psd,hdr,pic,pnm,ppm,pgm");

	// What raster fonts do with their pages.
	Picture page(4, 2, Picture::Gray8);
	vx::test::FillCounting(page);
	// The last argument picks the file format within the codec; the grey format and each byte must
	// survive the trip.
	ASSERT_TRUE(io->Save(page, "mem:font-page_0.tga", "STB", "format: tga"));
	Picture back;
	ASSERT_TRUE(io->Load(back, "mem:font-page_0.tga"));
	EXPECT_EQ(back.GetFormat(), Picture::Gray8);
	EXPECT_EQ(vx::test::Bytes(back), vx::test::Bytes(page));
}

TEST_F(PictureCodecPlugins, EveryFormatGoesThroughTheTestCodecByteForByte) {
	// The STB codec comes first and refuses these files; RAW then reads them from their start.
	const std::string folder = MakeFolder();
	// The prefixes a_ and b_ put STB ahead of RAW, which also puts "raw" last in the joined list
	// of extensions.
	std::filesystem::copy_file(PROGRAM_DIR "/picture_codec_stb.so", folder + "/a_stb.so");
	CopyPlugin("plugin_picture_raw", folder, "b_raw.so");
	ASSERT_TRUE(vx::core::LoadPlugins(folder.c_str()));
	vx::PictureIO *io = vx::GetPictureIO();
	ASSERT_EQ(io->codecs.size(), 2u);
	EXPECT_EQ(vx::test::Text(io->GetSupportedExt()), "png,jpg,jpeg,bmp,tga,gif,psd,hdr,pic,pnm,ppm,pgm,raw");

	for (Picture::Format format : vx::test::kAllFormats) {
		SCOPED_TRACE(vx::test::FormatName(format));
		Picture picture(5, 3, format);
		vx::test::FillCounting(picture, uint8_t(format));
		// Each format reuses the same file name, so a save has to replace the previous file
		// completely.
		ASSERT_TRUE(io->Save(picture, "mem:picture.raw", "RAW"));
		Picture back;
		ASSERT_TRUE(io->Load(back, "mem:picture.raw"));
		EXPECT_EQ(back.GetFormat(), format);
		EXPECT_EQ(back.GetWidth(), 5u);
		EXPECT_EQ(back.GetHeight(), 3u);
		EXPECT_EQ(vx::test::Bytes(back), vx::test::Bytes(picture));
	}
	// STB's refusal of each file is part of normal loading and must not be logged as an error.
	EXPECT_THAT(TakeLog(), ::testing::Not(::testing::Contains(::testing::StartsWith("error"))));
}

} // namespace
