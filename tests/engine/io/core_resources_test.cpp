/*
 * Checks that the resource archive carried by the program is mounted under "@core/" in the global
 * filesystem, and that it gives way when that prefix is taken. Each test gets a fresh filesystem,
 * installed as the global one before the mount call, and a log recorder that shows why a mount was
 * refused.
 */
#include "engine/io/core_resources.h"

#include "engine/io/filesystem.h"
#include "engine/io/memory_driver.h"
#include "tests/engine/foundation/recorded_log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using vx::test::Text;

class CoreResourcesTest : public ::testing::Test {
protected:
	void SetUp() override { vx::SetFilesystem(&filesystem); }
	// The filesystem is a member and dies with the fixture, so the global pointer has to be
	// cleared first.
	void TearDown() override { vx::SetFilesystem(nullptr); }
	std::vector<std::string> Logged() { return log.Take(); }

	vx::io::Filesystem filesystem;
	vx::test::RecordedLog log;
};

const char *const already_mounted = "debug|Not mounting internal core resources since '@core/' is already mounted";

TEST_F(CoreResourcesTest, MountsTheArchiveCarriedByTheProgram) {
	ASSERT_TRUE(vx::MountInternalCoreResources());
	EXPECT_EQ(Text(filesystem.FileToString("@core/version.txt")), "1.0.0");
	EXPECT_EQ(Text(filesystem.FileToString("@core/materials/default.mat")),
	          "<Material Shader=\"@core/surfaces/diffuse_specular.isl\"/>");
	EXPECT_EQ(filesystem.FileToString("@core/sha1.txt").size(), 40u);
	for (const char *path :
	     {"@core/lua/packages/socket.lua", "@core/lua/packages/socket.http.lua", "@core/lua/packages/socket.url.lua",
	      "@core/lua/packages/ltn12.lua", "@core/lua/packages/mime.lua", "@core/lua/math_common.lua",
	      "@core/lua/getopt_alt.lua", "@core/fonts/default.ttf"})
		EXPECT_TRUE(filesystem.Exists(path)) << path;
	EXPECT_FALSE(filesystem.Exists("@core/missing.txt"));
	// Throws away the lines logged so far, so that the next check sees those of the second mount
	// alone.
	Logged();

	EXPECT_FALSE(vx::MountInternalCoreResources());
	EXPECT_EQ(Logged(), std::vector<std::string>{already_mounted});
	EXPECT_EQ(Text(filesystem.FileToString("@core/version.txt")), "1.0.0");
}

TEST_F(CoreResourcesTest, AFolderMountedFirstUnderCoreIsKept) {
	vx::shared_ptr<vx::io::Memory> own(new vx::io::Memory);
	ASSERT_TRUE(own->FileSave("version.txt", vx::ByteArray()));
	ASSERT_TRUE(filesystem.Mount(own, "@core/"));
	EXPECT_FALSE(vx::MountInternalCoreResources());
	EXPECT_EQ(Logged(), std::vector<std::string>{already_mounted});
	// The prefix must still lead to the test's own driver, so the refused mount replaced nothing.
	EXPECT_EQ(filesystem.IsPrefixMounted("@core/x")->driver.get(), own.get());
}

TEST_F(CoreResourcesTest, UnmountingReleasesTheArchive) {
	ASSERT_TRUE(vx::MountInternalCoreResources());
	// Unmounting accepts a path below the prefix and frees the whole mount, not just that file.
	filesystem.Unmount("@core/version.txt");
	EXPECT_FALSE(filesystem.Exists("@core/version.txt"));
	ASSERT_TRUE(vx::MountInternalCoreResources()); // mounts again once the prefix is free
	EXPECT_TRUE(filesystem.Exists("@core/version.txt"));
}

} // namespace
