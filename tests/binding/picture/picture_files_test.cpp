// Pictures saved and loaded back from Lua through the "STB" codec, in a temporary folder that the
// filesystem sees as its only writable root (morvane itself mounts no writable folder).
#include "binding/vx_module.h"
#include "engine/foundation/log.h"
#include "engine/io/cfile.h"
#include "engine/io/filesystem.h"
#include "engine/picture/picture_io.h"
#include "engine/reflection/basic_types.h"
#include "engine/reflection/type_registry.h"
#include "engine/script/lua_vm.h"
#include "plugins/picture_codec_stb/stb_picture_codec.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <filesystem>
#include <string>

namespace {

class PictureFilesTest : public testing::Test {
protected:
	static void SetUpTestSuite() {
		vx::SetLogSystem(new vx::log_system);
		vx::RegisterBasicTypes(vx::GetTypeRegistry());
	}
	void SetUp() override {
		// mkdtemp replaces the six X in place with a unique suffix, so the pattern has to be a
		// writable array.
		char pattern[] = "/tmp/picture_files_XXXXXX";
		ASSERT_NE(mkdtemp(pattern), nullptr);
		folder = pattern;
		filesystem.Mount(new vx::io::CFile(folder.c_str(), true));
		vx::SetFilesystem(&filesystem);
		registry.AddCodec(codec.get());
		vx::SetPictureIO(&registry);
		ASSERT_TRUE(vm.Open());
		ASSERT_TRUE(vx::script::BindEngineModule(vm.GetState()));
	}
	void TearDown() override {
		// The VM closes first, so finalizers of script objects run while the filesystem and the
		// registry are still set.
		vm.Close();
		// The engine must not keep pointers to members of this fixture, which end with the test.
		vx::SetPictureIO(nullptr);
		vx::SetFilesystem(nullptr);
		std::filesystem::remove_all(folder);
	}
	void Run(const std::string &code) { ASSERT_TRUE(vm.Execute(code.c_str(), "test")) << vm.GetLastError(); }

	std::string folder;
	vx::io::Filesystem filesystem;
	// Declared before the registry, so it is destroyed after the registry that was given its raw
	// pointer.
	vx::shared_ptr<vx::StbPictureCodec> codec{new vx::StbPictureCodec};
	vx::PictureIO registry;
	vx::script::LuaVM vm{"script|Test"};
};

// PNG and TGA as saved here lose nothing, so Compare can demand equal pixels. Loading names no
// codec, while saving names it and picks TGA through the parameter text.
TEST_F(PictureFilesTest, DrawnPictureWithTextComesBackFromPngWithTheSameHash) {
	Run(R"(
		assert(vx.MountInternalCoreResources())
		local P = vx.Picture
		local p = P(64, 32, P.RGBA8)
		p:ClearRGBA(0.2, 0.3, 0.4)
		p:SetFillColorRGBA(1, 0.5, 0)
		p:DrawCircle(16, 16, 10)
		p:SetPenColorRGBA(0, 0, 1)
		p:SetPenWidth(2)
		p:DrawLine(0, 31, 63, 0)
		local font = vx.FontEngine()
		font:SetSize(14)
		p:SetFillColorRGBA(1, 1, 1)
		p:DrawText(font, "Vx", 30, 24)
		assert(vx.SavePicture(p, "drawn.png", "STB"), "saved")
		local q = vx.LoadPicture("drawn.png")
		assert(q:GetWidth() == 64 and q:GetHeight() == 32, "same size")
		assert(q:Compare(p), "PNG keeps every pixel")
		assert(vx.ComputePictureAvgHash(q):IsEquivalent(vx.ComputePictureAvgHash(p)), "same hash")

		local again = P()
		assert(vx.GetPictureIO():Load(again, "drawn.png"))
		assert(again:Compare(p))
		assert(vx.GetPictureIO():Save(p, "drawn.tga", "STB", "format: tga"))
		assert(vx.LoadPicture("drawn.tga"):Compare(p))
		assert(not vx.PictureIO():Load(P(), "drawn.png"), "an own registry has no codec")
	)");
	EXPECT_TRUE(std::filesystem::exists(folder + "/drawn.png"));
	EXPECT_TRUE(std::filesystem::exists(folder + "/drawn.tga"));
}

// Refused are a path climbing out of the folder, an absolute path, an empty one, a missing
// subfolder, a nil path and a picture without pixels. In this fresh folder damaged.png does not
// exist, so its load tests a missing file.
TEST_F(PictureFilesTest, SavingStaysInsideTheFolder) {
	Run(R"(
		local p = vx.Picture(2, 2, vx.Picture_RGB8)
		for _, path in ipairs({ "../escaped.png", "/tmp/escaped.png", "", "sub/none.png" }) do
			assert(not vx.SavePicture(p, path, "STB"), path)
		end
		assert(not vx.SavePicture(p, nil, "STB"), "no path")
		assert(not vx.SavePicture(vx.Picture(), "empty.png", "STB"), "no pixels")
		local damaged = vx.Picture()
		assert(not vx.GetPictureIO():Load(damaged, "damaged.png") and damaged:GetWidth() == 0)
	)");
	// The folder lies directly in /tmp, so "../escaped.png" and "/tmp/escaped.png" would both
	// create this one file.
	EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(folder).parent_path() / "escaped.png"));
}

TEST_F(PictureFilesTest, DamagedFilesAndPipesLoadAsEmptyPictures) {
	{
		std::FILE *file = std::fopen((folder + "/damaged.png").c_str(), "wb");
		ASSERT_NE(file, nullptr);
		// The eight signature bytes of a PNG are right and the rest is plain text, so the damage
		// shows only past the signature.
		std::fputs("\x89PNG\r\n\x1a\n not really", file);
		std::fclose(file);
	}
	// Opening a pipe for reading blocks until a writer comes, so a loader that simply opened it
	// would hang here instead of giving an empty picture.
	ASSERT_EQ(mkfifo((folder + "/pipe.png").c_str(), 0600), 0);
	Run(R"(
		for _, path in ipairs({ "damaged.png", "pipe.png", "." }) do
			local p = vx.LoadPicture(path)
			assert(p:GetWidth() == 0 and p:GetFormat() == vx.Picture_InvalidFormat, path)
		end
		assert(not vx.SavePicture(vx.Picture(2, 2, vx.Picture_RGB8), "pipe.png", "STB"), "a pipe is no file")
	)");
}

} // namespace
