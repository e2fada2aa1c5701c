#pragma once

// WebM movies made in memory for the benchmarks, with the test clips' encoders and EBML writer: the
// clip pattern's pictures repeated as often as asked (a cluster at each key frame), with the tone
// once when asked, and a memory filesystem of the process in which to put them.

#include "engine/io/filesystem.h"
#include "engine/io/memory_driver.h"
#include "tests/engine/video/clips/clip_encoders.h"
#include "tests/engine/video/clips/clip_pattern.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace bench {

inline constexpr int64_t kFrameMs = 1000 / vx::test::kClipFramesPerSecond;

struct Movie {
	std::vector<vx::test::EncodedFrame> pictures;
	vx::test::EncodedSound sound;
	vx::test::Bytes file;
	size_t clusters = 0;
};

// The pattern repeated that many times (a cluster at each key frame), with the tone once.
Movie MakeMovie(uint32_t width, uint32_t height, uint32_t repeats, bool sound);

// The process's filesystem: one memory driver, made on first use.
struct Files {
	Files() : memory(new vx::io::Memory) {
		filesystem.Mount(memory.get());
		vx::SetFilesystem(&filesystem);
	}
	void Put(const std::string &name, const vx::test::Bytes &bytes) {
		filesystem.FileSave(vx::string(name.c_str()), bytes.data(), bytes.size());
	}
	vx::io::Filesystem filesystem;
	vx::shared_ptr<vx::io::Memory> memory;
};

inline Files &GetFiles() {
	static Files files;
	return files;
}

} // namespace bench
