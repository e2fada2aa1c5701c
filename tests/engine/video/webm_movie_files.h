#pragma once

// The test clips as files of the process filesystem (a host-file driver rooted at their folder),
// the log recorded, and the clips read back independently with libwebm's parser.

#include "engine/io/cfile.h"
#include "engine/io/filesystem.h"
#include "engine/video/webm_movie.h"
#include "tests/engine/foundation/recorded_log.h"
#include "tests/engine/video/clips/clip_reader.h"
#include "tests/engine/video/clips/test_clips.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace vx::test {

class WebMMovieFiles : public ::testing::Test {
protected:
	WebMMovieFiles() : clips(new io::CFile(MORVANE_TEST_CLIPS_DIR)) {
		filesystem.Mount(clips.get());
		SetFilesystem(&filesystem);
	}
	~WebMMovieFiles() override { SetFilesystem(nullptr); }

	static const TestClip &Clip(const char *name) {
		for (const TestClip &clip : kTestClips)
			if (std::strcmp(clip.name, name) == 0)
				return clip;
		ADD_FAILURE() << "no clip " << name;
		return kTestClips[0];
	}
	static std::string FileName(const TestClip &clip) { return std::string(clip.name) + ".webm"; }
	static ReadClip ReadBack(const TestClip &clip) {
		ReadClip read;
		EXPECT_TRUE(ReadWebmClip(TestClipPath(clip), read)) << clip.name;
		return read;
	}
	// Opens the clip of that name; the test fails when it does not open.
	void Open(WebMMovie &movie, const char *name, uint32_t threads = 0) {
		ASSERT_TRUE(movie.Open(FileName(Clip(name)).c_str(), threads)) << name;
	}

	RecordedLog log;
	io::Filesystem filesystem;
	shared_ptr<io::CFile> clips;
};

} // namespace vx::test
