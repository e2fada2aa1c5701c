#pragma once

// A video data that hands out the pictures of one track of a test clip, read with libwebm's parser
// and decoded with libvpx: the shape of a movie's video data, for the tests of what the engine
// does with its frames.

#include "engine/foundation/time.h"
#include "engine/video/video_data.h"

#include "tests/engine/video/clips/clip_decoders.h"
#include "tests/engine/video/clips/clip_reader.h"

#include <memory>
#include <string>

namespace vx::test {

class ClipVideoData : public VideoData {
public:
	ClipVideoData(std::string path, uint64_t track) : path(std::move(path)), track(track) {}

	// Reads the clip and opens a decoder for the track's codec; the fourcc is not needed.
	bool Open(uint32_t width, uint32_t height, uint32_t) override {
		std::lock_guard<critical_section> held(lock);
		opened = false;
		if (!ReadWebmClip(path, clip))
			return false;
		const ReadTrack *entry = clip.FindTrack(track);
		decoder = std::make_unique<VpxPictureDecoder>();
		if (!entry || !decoder->Open(entry->codec_id))
			return false;
		frames = clip.TrackFrames(track);
		next = 0;
		format = {VideoFormat::YV12, width, height};
		opened = true;
		return true;
	}
	void Close() override {
		std::lock_guard<critical_section> held(lock);
		opened = false;
		decoder.reset();
	}
	bool Seek(int) override { return false; }
	bool IsEOF() const override { return next >= frames.size(); }

	// The next picture into planes Y, U and V, each sized as the format says.
	bool GetFrame(VideoFrame *frame) override {
		std::lock_guard<critical_section> held(lock);
		frame->BeginPicture();
		DecodedPicture picture;
		const bool produced = opened && next < frames.size() && decoder->Decode(frames[next]->bytes, picture);
		if (produced) {
			for (uint32_t plane = 0; plane < 3; ++plane) {
				BinaryBlob &blob = *frame->GetPlaneData(plane);
				blob.Reset();
				blob.Write(picture.planes[plane].data(), picture.planes[plane].size());
			}
			frame->SetTimestamp(time::from_ms(int(frames[next]->time)));
			++next;
		}
		frame->EndPicture();
		return produced;
	}

private:
	const std::string path;
	const uint64_t track;
	ReadClip clip;
	std::vector<const ReadFrame *> frames;
	size_t next = 0;
	std::unique_ptr<VpxPictureDecoder> decoder;
	bool opened = false;
};

} // namespace vx::test
