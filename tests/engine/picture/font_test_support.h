#pragma once

// The font tests' filesystem: the core archive under "@core/" (the default font) and an empty
// memory drive under "@mem/" for files the tests write.

#include "engine/foundation/shared_object.h"
#include "engine/io/core_resources.h"
#include "engine/io/filesystem.h"
#include "engine/io/memory_driver.h"

#include <gtest/gtest.h>

#include <string>

namespace vx::test {

class FontFilesystem : public ::testing::Test {
protected:
	void SetUp() override {
		SetFilesystem(&filesystem);
		ASSERT_TRUE(MountInternalCoreResources());
		memory = new io::Memory;
		filesystem.Mount(memory.get(), "@mem/");
		ASSERT_TRUE(filesystem.FileLoad("@core/fonts/default.ttf", default_font));
	}
	void TearDown() override {
		filesystem.UnmountAll();
		SetFilesystem(nullptr);
	}

	bool Write(const std::string &path, const void *data, size_t size) {
		return filesystem.FileSave(path.c_str(), data, size);
	}
	bool WriteDefaultFont(const std::string &path) { return Write(path, default_font.data(), default_font.size()); }

	io::Filesystem filesystem;
	shared_ptr<io::Memory> memory;
	ByteArray default_font;
};

} // namespace vx::test
