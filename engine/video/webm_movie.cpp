/*
 * Ties one demuxer to two decoding objects: Open probes the file and then makes the picture and
 * sound data, which come back through ReadFrame for their compressed frames. Reads, seeks and the
 * reset in Close share the demuxer under the WebM lock. A data object's own lock is taken before
 * that one, so the data objects are opened and closed here without it.
 */
#include "engine/video/webm_movie.h"

#include "engine/foundation/format.h"
#include "engine/foundation/log.h"
#include "engine/video/webm_audio_data.h"
#include "engine/video/webm_lock.h"
#include "engine/video/webm_video_data.h"

#include <climits>
#include <mutex>

namespace vx {

namespace {

// Whole milliseconds, truncated, as frame times are given.
time TimeOfNs(uint64_t ns) {
	// 1,234,567,890 ns is 1234 whole ms, so 1 second and 234,000,000 ns; the last 567,890 ns are
	// dropped.
	const uint64_t ms = ns / 1000000;
	const uint64_t seconds = ms / 1000;
	if (seconds > uint64_t(INT_MAX))
		return time(INT_MAX, 0);
	return time(int(seconds), int((ms % 1000) * 1000000));
}

} // namespace

WebMMovie::~WebMMovie() { Close(); }

bool WebMMovie::Open(const char *path, uint32_t threads) {
	Close();
	std::unique_ptr<MkvReader> reader = std::make_unique<MkvReader>();
	if (reader->Open(path) <= 0) {
		error(format("Failed to open input file '%1'").arg(text_or_empty(path)).c_str());
		return false;
	}
	bool probed = false;
	{
		// Held for the probe alone: the video data's Open below takes its own lock, which must
		// come before this one.
		std::lock_guard<critical_section> held(GetWebMLock());
		probed = demuxer.Probe(std::move(reader), input);
	}
	if (!probed) {
		error("Unrecognized input file type.\n");
		return false;
	}
	WebMVideoData *video_data = new WebMVideoData(this);
	video = video_data;
	// Must precede the data's Open, which builds the decoder with this count; afterwards a change
	// is refused.
	video_data->SetDecodingThreadCount(threads);
	if (!video_data->Open(input.width, input.height, input.fourcc))
		return false;
	if (demuxer.GetAudioTrack()) {
		audio = new WebMAudioData(this);
		if (!audio->Open())
			return false;
	}
	return true;
}

void WebMMovie::Close() {
	// The video data's lock comes before the WebM lock, so its Close runs without the latter.
	if (video)
		video->Close();
	if (audio)
		audio->Close();
	video = nullptr;
	audio = nullptr;
	// By now neither data object can start another read, so the demuxer is reset with nobody left
	// to use it.
	std::lock_guard<critical_section> held(GetWebMLock());
	demuxer.Reset();
	input = InputInfo();
}

bool WebMMovie::Seek(int milliseconds) {
	std::lock_guard<critical_section> held(GetWebMLock());
	if (!demuxer.IsOpen())
		return false;
	// Widened before multiplying, since an int would overflow past 2147 ms. Negative times count
	// as the start.
	const uint64_t ns = milliseconds > 0 ? uint64_t(milliseconds) * 1000000 : 0;
	bool ok = demuxer.SeekTrack(demuxer.GetVideoTrackNumber(), ns);
	if (demuxer.GetAudioTrack()) {
		// The call stands before the && so that the sound is moved even when the picture seek has
		// failed.
		ok = demuxer.SeekTrack(demuxer.GetAudioTrackNumber(), ns) && ok;
		if (audio)
			static_cast<WebMAudioData *>(audio.get())->RequestDecoderReset();
	}
	return ok;
}

bool WebMMovie::IsEOF() const { return video ? video->IsEOF() : true; }

time WebMMovie::GetDuration() const {
	std::lock_guard<critical_section> held(GetWebMLock());
	const uint64_t ns = demuxer.GetDurationNs();
	const uint64_t seconds = ns / 1000000000;
	if (seconds > uint64_t(INT_MAX))
		return time(INT_MAX, 0);
	// Unlike TimeOfNs, this keeps the part below a millisecond.
	return time(int(seconds), int(ns % 1000000000));
}

int WebMMovie::ReadFrame(std::unique_ptr<uint8_t[]> &buffer, uint64_t &bytes, uint64_t &capacity, time &timestamp,
                         bool sound) {
	std::lock_guard<critical_section> held(GetWebMLock());
	if (!demuxer.IsOpen())
		return -1;
	const uint64_t track = sound ? demuxer.GetAudioTrackNumber() : demuxer.GetVideoTrackNumber();
	if (sound && !demuxer.GetAudioTrack())
		return -1;
	const int result = demuxer.ReadFrame(buffer, bytes, capacity, track);
	timestamp = TimeOfNs(sound ? demuxer.GetAudioTimestampNs() : demuxer.GetVideoTimestampNs());
	return result;
}

int WebMMovie::ReadVideoFrame(std::unique_ptr<uint8_t[]> &buffer, uint64_t &bytes, uint64_t &capacity,
                              time &timestamp) {
	return ReadFrame(buffer, bytes, capacity, timestamp, false);
}

int WebMMovie::ReadAudioFrame(std::unique_ptr<uint8_t[]> &buffer, uint64_t &bytes, uint64_t &capacity,
                              time &timestamp) {
	return ReadFrame(buffer, bytes, capacity, timestamp, true);
}

const uint8_t *WebMMovie::GetAudioCodecPrivate(uint64_t &size) const {
	std::lock_guard<critical_section> held(GetWebMLock());
	const WebMDemuxer::Track *track = demuxer.GetAudioTrack();
	size = track ? track->codec_private.size() : 0;
	// The pointer leads into the track's own bytes and is used after the lock is released, so it
	// must not be kept past Close, which resets the demuxer.
	return track && !track->codec_private.empty() ? track->codec_private.data() : nullptr;
}

} // namespace vx
