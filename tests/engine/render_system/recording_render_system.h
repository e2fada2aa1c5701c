#pragma once

// A render system over a renderer that records instead of drawing and keeps the bytes of every
// buffer it is asked to make, with the core archive and an in-memory "@test/" mounted and a
// recorded log. Programs are Ready as soon as they are created, so materials load at once when no
// task workers exist.

#include "engine/io/core_resources.h"
#include "engine/io/filesystem.h"
#include "engine/io/memory_driver.h"
#include "engine/render_system/render_system.h"
#include "tests/engine/foundation/recorded_log.h"
#include "tests/engine/geometry/geometry_document_support.h"
#include "tests/engine/render_system/render_system_fixture.h"
#include "tests/engine/renderer/recording_renderer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace vx::render::test {

class BufferRecordingRenderer : public vx::test::RecordingRenderer {
public:
	bool CreateBuffer(gpu::Buffer *buffer, const void *data, size_t size, gpu::Buffer::Type,
	                  gpu::Buffer::Usage) override {
		std::lock_guard<std::mutex> held(lock);
		const uint8_t *bytes = static_cast<const uint8_t *>(data);
		contents[buffer] = data ? std::vector<uint8_t>(bytes, bytes + size) : std::vector<uint8_t>(size);
		return true;
	}
	std::vector<uint8_t> Contents(const gpu::Buffer *buffer) {
		std::lock_guard<std::mutex> held(lock);
		const auto found = contents.find(buffer);
		return found == contents.end() ? std::vector<uint8_t>() : found->second;
	}
	template <class T> std::vector<T> ContentsAs(const gpu::Buffer *buffer) {
		const std::vector<uint8_t> bytes = Contents(buffer);
		std::vector<T> values(bytes.size() / sizeof(T));
		std::memcpy(values.data(), bytes.data(), values.size() * sizeof(T));
		return values;
	}

private:
	std::mutex lock;
	std::map<const gpu::Buffer *, std::vector<uint8_t>> contents;
};

class RecordingRenderSystem : public ::testing::Test {
protected:
	void SetUp() override {
		vx::test::RegisterTypesOnce();
		vx::test::RegisterCoreDocumentTypesOnce();
		SetFilesystem(&filesystem);
		ASSERT_TRUE(MountInternalCoreResources());
		memory = new io::Memory;
		ASSERT_TRUE(filesystem.Mount(memory.get(), "@test/"));
		renderer = new BufferRecordingRenderer;
		ASSERT_TRUE(renderer->Open(64, 64));
		system = new RenderSystem;
		RenderSystemTestAccess::SetRenderer(*system, renderer.get());
	}
	void TearDown() override {
		system.reset();
		renderer.reset();
		filesystem.UnmountAll();
		SetFilesystem(nullptr);
	}

	void Save(const char *path, const std::string &text) {
		ASSERT_TRUE(filesystem.FileSave(string(path), text.data(), text.size()));
	}
	// The log lines since the last call that start with the text ("error|Failed...").
	std::vector<std::string> Lines(const std::string &start) { return log.Take(start); }

	vx::test::RecordedLog log;
	io::Filesystem filesystem;
	shared_ptr<io::Memory> memory;
	shared_ptr<BufferRecordingRenderer> renderer;
	shared_ptr<RenderSystem> system;
};

} // namespace vx::render::test
