#include "plugins/sound_codec_sndfile/sndfile_audio_data.h"

#include "engine/foundation/string.h"
#include "engine/io/filesystem.h"
#include "engine/io/handle.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace vx {

// libsndfile's view of an engine file handle.
struct SndfileAudioData::Source {
	std::unique_ptr<io::Handle> handle;

	static sf_count_t GetLength(void *user) {
		auto *self = static_cast<Source *>(user);
		return sf_count_t(std::min<uint64_t>(self->handle->GetSize(), INT64_MAX));
	}
	static sf_count_t Seek(sf_count_t offset, int whence, void *user) {
		auto *self = static_cast<Source *>(user);
		const io::SeekRef ref = whence == SEEK_SET ? io::SeekStart : whence == SEEK_END ? io::SeekEnd : io::SeekCurrent;
		if (self->handle->Seek(offset, ref) != 0)
			return -1;
		return self->handle->Tell();
	}
	static sf_count_t Read(void *destination, sf_count_t count, void *user) {
		if (count <= 0)
			return 0;
		return sf_count_t(static_cast<Source *>(user)->handle->Read(destination, size_t(count)));
	}
	static sf_count_t Write(const void *, sf_count_t, void *) { return 0; }
	static sf_count_t Tell(void *user) { return static_cast<Source *>(user)->handle->Tell(); }
};

namespace {

bool DecodesToFloat(int format) {
	switch (format & SF_FORMAT_SUBMASK) {
	case SF_FORMAT_FLOAT:
	case SF_FORMAT_DOUBLE:
	case SF_FORMAT_VORBIS:
	case SF_FORMAT_OPUS:
	case SF_FORMAT_MPEG_LAYER_I:
	case SF_FORMAT_MPEG_LAYER_II:
	case SF_FORMAT_MPEG_LAYER_III: return true;
	default: return false;
	}
}

// Full scale is 32767, as libsndfile scales; beyond it the sample is clamped, NaN gives 0, and a
// value halfway between two steps goes to the even one.
inline int16_t ToSample(float value) {
	float scaled = value * 32767.0f;
	scaled = scaled == scaled ? scaled : 0.0f;
	scaled = scaled < 32767.0f ? scaled : 32767.0f;
	scaled = scaled > -32768.0f ? scaled : -32768.0f;
	return int16_t(std::nearbyint(scaled));
}

// The same for a run of samples, eight at a time where SSE2 is there: decoding Vorbis must not
// cost much more than libsndfile's own conversion.
void ToSamples(const float *in, int16_t *out, size_t count) {
	size_t i = 0;
#ifdef __SSE2__
	const __m128 scale = _mm_set1_ps(32767.0f), high = _mm_set1_ps(32767.0f), low = _mm_set1_ps(-32768.0f);
	auto convert = [&](const float *four) {
		__m128 scaled = _mm_mul_ps(_mm_loadu_ps(four), scale);
		scaled = _mm_and_ps(scaled, _mm_cmpord_ps(scaled, scaled));
		return _mm_cvtps_epi32(_mm_max_ps(_mm_min_ps(scaled, high), low));
	};
	for (; i + 8 <= count; i += 8)
		_mm_storeu_si128(reinterpret_cast<__m128i *>(out + i), _mm_packs_epi32(convert(in + i), convert(in + i + 4)));
#endif
	for (; i < count; ++i)
		out[i] = ToSample(in[i]);
}

} // namespace

SndfileAudioData::SndfileAudioData(const char *path)
    : path(text_or_empty(path), path ? path + std::strlen(path) + 1 : nullptr) {
	if (this->path.empty())
		this->path.push_back('\0');
}

SndfileAudioData::~SndfileAudioData() { Close(); }

bool SndfileAudioData::Open() {
	Close();
	io::Filesystem *filesystem = GetFilesystem();
	if (!filesystem)
		return false;
	std::unique_ptr<io::Handle> handle(filesystem->Open(string(path.data())));
	if (!handle)
		return false;
	source.reset(new Source{std::move(handle)});
	static SF_VIRTUAL_IO callbacks = {Source::GetLength, Source::Seek, Source::Read, Source::Write, Source::Tell};
	SF_INFO info = {};
	file = sf_open_virtual(&callbacks, SFM_READ, &info, source.get());
	if (!file || info.channels < 1 || uint32_t(info.channels) > max_channels || info.samplerate < 1 ||
	    uint32_t(info.samplerate) > max_frequency || info.frames < 0) {
		Close();
		return false;
	}
	format.encoding = AudioFormat::PCM;
	format.channels = uint8_t(info.channels);
	format.frequency = uint32_t(info.samplerate);
	format.resolution = 16;
	length = info.frames == SF_COUNT_MAX ? -1 : info.frames;
	position = 0;
	frame_samples = std::max(min_frame_samples, (format.frequency + frames_per_second - 1) / frames_per_second);
	decodes_to_float = DecodesToFloat(info.format);
	state = length == 0 ? Ended : Ready;
	return true;
}

void SndfileAudioData::Close() {
	if (file)
		sf_close(file);
	file = nullptr;
	source.reset();
	if (state == Ready)
		state = Ended;
}

time SndfileAudioData::TimeOf(int64_t sample_frame) const {
	const int64_t rate = format.frequency;
	if (!rate)
		return time();
	const int64_t seconds = sample_frame / rate;
	const int64_t nanoseconds = (sample_frame % rate) * 1000000000 / rate;
	return time(int(std::min<int64_t>(seconds, INT32_MAX)), int(nanoseconds));
}

bool SndfileAudioData::Seek(time position_time) {
	if (!file || position_time < time())
		return false;
	const int64_t target =
	    int64_t(position_time.sec) * format.frequency + int64_t(position_time.ns) * format.frequency / 1000000000;
	if (length >= 0 && target > length)
		return false;
	// libsndfile's Vorbis decoder, sent forward from where it reads, gives wrong samples for the
	// first hundreds of frames after the seek; sent back to the start first, it lands exactly.
	sf_count_t reached = sf_seek(file, 0, SEEK_SET);
	if (reached == 0 && target)
		reached = sf_seek(file, target, SEEK_SET);
	if (reached < 0) {
		// Where libsndfile stands after a failed seek is unknown: read on from a known place.
		const sf_count_t back = sf_seek(file, position, SEEK_SET);
		if (back < 0)
			state = Disconnected;
		return false;
	}
	position = reached;
	state = length >= 0 && position >= length ? Ended : Ready;
	return true;
}

int64_t SndfileAudioData::Decode(int16_t *out, int64_t count) {
	if (!decodes_to_float)
		return sf_readf_short(file, out, count);
	const size_t samples = size_t(count) * format.channels;
	if (float_scratch.size() < samples)
		float_scratch.resize(samples);
	const sf_count_t got = sf_readf_float(file, float_scratch.data(), count);
	const size_t got_samples = got > 0 ? size_t(got) * format.channels : 0;
	ToSamples(float_scratch.data(), out, got_samples);
	return got;
}

uint64_t SndfileAudioData::GetFrame(void *buffer, time &timestamp) {
	timestamp = TimeOf(position);
	if (!file || state != Ready || !buffer)
		return 0;
	int64_t count = frame_samples;
	if (length >= 0)
		count = std::min<int64_t>(count, length - position);
	// Samples are written as 16-bit values: a buffer at an odd address gets them through a copy.
	const bool aligned = reinterpret_cast<uintptr_t>(buffer) % alignof(int16_t) == 0;
	int16_t *out = static_cast<int16_t *>(buffer);
	if (!aligned) {
		aligned_scratch.resize(size_t(frame_samples) * format.channels);
		out = aligned_scratch.data();
	}
	const int64_t got = count > 0 ? Decode(out, count) : 0;
	const int64_t read = got > 0 ? got : 0;
	const uint64_t bytes = uint64_t(read) * format.channels * 2;
	if (!aligned && bytes)
		std::memcpy(buffer, out, size_t(bytes));
	position += read;
	// A file shorter than its header says ends early.
	if (read < count || (length >= 0 && position >= length) || count <= 0)
		state = Ended;
	return bytes;
}

uint64_t SndfileAudioData::GetDataSize() {
	if (length < 0)
		return 0;
	return uint64_t(length) * format.channels * 2;
}

} // namespace vx
