#include "engine/video/webm_audio_data.h"

#include "engine/foundation/log.h"
#include "engine/video/library_movie_codecs.h"
#include "engine/video/webm_lock.h"
#include "engine/video/webm_movie.h"
#include "engine/video/xiph_lacing.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <mutex>

namespace vx {

namespace {

int16_t ToSample(float value) {
	const float scaled = value * 32768.0f;
	if (!(scaled > -32768.0f))
		return std::isnan(scaled) ? 0 : -32768;
	if (scaled >= 32767.0f)
		return 32767;
	return int16_t(std::lrint(scaled));
}

} // namespace

WebMAudioData::WebMAudioData(WebMMovie *movie) : movie(movie) {
	format.encoding = AudioFormat::PCM;
	format.channels = 2;
	format.frequency = 48000;
	format.resolution = 16;
}

WebMAudioData::~WebMAudioData() { Close(); }

bool WebMAudioData::Open() {
	std::lock_guard<critical_section> held(audio_lock);
	CloseDecoder();
	uint64_t size = 0;
	const uint8_t *codec_private = nullptr;
	{
		std::lock_guard<critical_section> webm(GetWebMLock());
		if (!movie) {
			error("WebMAudioData cannot open: no movie");
			return false;
		}
		codec_private = movie->GetAudioCodecPrivate(size);
	}
	if (!LoadMovieCodecs())
		return false;
	// The headers stay in the movie's track for as long as the movie is open, and only this data's
	// Close (under this lock) or the movie's Close (which calls it first) ends that.
	XiphPacket headers[3];
	bool ok = SplitXiphLacedHeaders(codec_private, size_t(size), headers);
	Codecs().vorbis_info_init(&info);
	Codecs().vorbis_comment_init(&comment);
	for (int i = 0; ok && i < 3; ++i) {
		ogg_packet packet{};
		packet.packet = const_cast<unsigned char *>(headers[i].data);
		packet.bytes = long(headers[i].size);
		packet.b_o_s = i == 0;
		packet.packetno = i;
		ok = headers[i].size <= size_t(LONG_MAX) && Codecs().vorbis_synthesis_headerin(&info, &comment, &packet) == 0;
	}
	ok = ok && info.channels >= 1 && info.channels <= 255 && info.rate >= 1 && info.rate <= INT32_MAX;
	if (ok && Codecs().vorbis_synthesis_init(&dsp, &info) == 0) {
		Codecs().vorbis_block_init(&dsp, &block);
		decoder_open = true;
	} else {
		Codecs().vorbis_comment_clear(&comment);
		Codecs().vorbis_info_clear(&info);
		error("Failed to initialize Vorbis audio stream");
		return false;
	}
	format.resolution = 16;
	format.channels = uint8_t(info.channels);
	format.frequency = uint32_t(info.rate);
	ended = false;
	read_failed = false;
	packet_number = 3;
	reset_requested.store(false);
	return true;
}

void WebMAudioData::CloseDecoder() {
	if (!decoder_open)
		return;
	Codecs().vorbis_block_clear(&block);
	Codecs().vorbis_dsp_clear(&dsp);
	Codecs().vorbis_comment_clear(&comment);
	Codecs().vorbis_info_clear(&info);
	decoder_open = false;
}

void WebMAudioData::Close() {
	std::lock_guard<critical_section> held(audio_lock);
	{
		std::lock_guard<critical_section> webm(GetWebMLock());
		movie = nullptr;
	}
	CloseDecoder();
}

AudioData::State WebMAudioData::GetState() const {
	std::lock_guard<critical_section> held(audio_lock);
	if (!movie || read_failed)
		return Disconnected;
	return ended ? Ended : Ready;
}

bool WebMAudioData::Seek(time) { return false; }

uint64_t WebMAudioData::GetFrameSize() {
	std::lock_guard<critical_section> held(audio_lock);
	const uint64_t long_block = decoder_open ? uint64_t(Codecs().vorbis_info_blocksize(&info, 1)) : 0;
	return uint64_t(format.channels) * (long_block / 2) * 4;
}

uint64_t WebMAudioData::TakeSamples(void *destination) {
	float **pcm = nullptr;
	const int available = Codecs().vorbis_synthesis_pcmout(&dsp, &pcm);
	if (available <= 0)
		return 0;
	// Never more than the frame size the caller was told to provide.
	const int most = std::max(1, Codecs().vorbis_info_blocksize(&info, 1) / 2);
	const int count = std::min(available, most);
	const int channels = info.channels;
	int16_t *out = static_cast<int16_t *>(destination);
	int16_t sample[1];
	for (int n = 0; n < count; ++n)
		for (int c = 0; c < channels; ++c) {
			sample[0] = ToSample(pcm[c][n]);
			// The destination may sit at an odd address.
			std::memcpy(out + size_t(n) * channels + c, sample, sizeof(sample));
		}
	Codecs().vorbis_synthesis_read(&dsp, count);
	return uint64_t(count) * channels * 2;
}

uint64_t WebMAudioData::GetFrame(void *destination, time &timestamp) {
	std::lock_guard<critical_section> held(audio_lock);
	if (!decoder_open || !destination)
		return 0;
	if (reset_requested.exchange(false)) {
		Codecs().vorbis_synthesis_restart(&dsp);
		packet_number = 3;
	}
	// Samples left from a packet larger than a frame come first.
	if (const uint64_t left = TakeSamples(destination))
		return left;
	int read = -1;
	{
		std::lock_guard<critical_section> webm(GetWebMLock());
		if (!movie || read_failed)
			return 0;
		read = movie->ReadAudioFrame(buffer, bytes, capacity, timestamp);
	}
	if (read == 1) {
		ended = true;
		return 0;
	}
	if (read != 0 || bytes > uint64_t(LONG_MAX)) {
		// A track that cannot be read further is lost for good, so that its reader stops asking.
		read_failed = true;
		return 0;
	}
	ogg_packet packet{};
	packet.packet = buffer.get();
	packet.bytes = long(bytes);
	packet.granulepos = -1;
	packet.packetno = packet_number++;
	// A damaged packet gives no samples; the next one is decoded as usual.
	if (Codecs().vorbis_synthesis(&block, &packet) == 0)
		Codecs().vorbis_synthesis_blockin(&dsp, &block);
	return TakeSamples(destination);
}

} // namespace vx
