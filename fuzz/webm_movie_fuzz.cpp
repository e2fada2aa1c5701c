// Opens the input as a WebM movie, as a script playing an outside file does; decodes every picture
// and all of the sound, seeks to the middle and back to the start and decodes some more. An opened
// movie must keep its promises: pictures of their format's plane sizes, sound within its frame size.
#include "engine/foundation/shared_object.h"
#include "engine/io/filesystem.h"
#include "engine/io/memory_driver.h"
#include "engine/video/video_frame.h"
#include "engine/video/webm_movie.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

[[noreturn]] void Broken(const char *promise) {
	std::fprintf(stderr, "WebM movie broke its promise: %s\n", promise);
	std::abort();
}

struct Files {
	Files() : memory(new vx::io::Memory) {
		filesystem.Mount(memory.get());
		vx::SetFilesystem(&filesystem);
	}

	vx::io::Filesystem filesystem;
	vx::shared_ptr<vx::io::Memory> memory;
};

void DecodePictures(vx::WebMMovie &movie, vx::VideoFrame &frame, int most) {
	vx::VideoData *video = movie.GetVideoData();
	for (int i = 0; i < most && video->GetFrame(&frame); ++i) {
		if (!frame.IsReady())
			Broken("a picture left its frame not ready");
		const uint64_t y = frame.GetPlaneData(0)->GetDataSize();
		const uint64_t u = frame.GetPlaneData(1)->GetDataSize();
		if (frame.GetPlaneData(2)->GetDataSize() != u || (y == 0) != (u == 0))
			Broken("the planes of a picture disagree");
	}
}

void DecodeSound(vx::WebMMovie &movie, int most) {
	vx::AudioData *audio = movie.GetAudioData();
	if (!audio)
		return;
	std::vector<uint8_t> buffer(size_t(audio->GetFrameSize()) + 1);
	vx::time timestamp;
	for (int i = 0; i < most && audio->GetState() == vx::AudioData::Ready; ++i)
		if (audio->GetFrame(buffer.data(), timestamp) > audio->GetFrameSize())
			Broken("a sound frame larger than its frame size");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	static Files files;
	files.filesystem.FileSave(vx::string("movie.webm"), data, size);
	vx::WebMMovie movie;
	if (!movie.Open("movie.webm"))
		return 0;
	vx::shared_ptr<vx::VideoFrame> frame = new vx::VideoFrame;
	DecodePictures(movie, *frame, 64);
	DecodeSound(movie, 1024);
	movie.Seek(500);
	DecodePictures(movie, *frame, 4);
	DecodeSound(movie, 16);
	movie.Seek(0);
	DecodePictures(movie, *frame, 4);
	DecodeSound(movie, 16);
	if (!movie.IsEOF() && !movie.GetVideoData())
		Broken("an open movie without pictures");
	return 0;
}
