#include "engine/io/filesystem.h"
#include "engine/io/memory_driver.h"
#include "engine/video/video_frame.h"
#include "engine/video/webm_movie.h"

#include "tests/engine/video/clips/clip_encoders.h"
#include "tests/engine/video/clips/clip_pattern.h"
#include "tests/engine/video/clips/ebml_writer.h"

#include <benchmark/benchmark.h>
#include <vorbis/codec.h>
#include <vpx/vp8dx.h>
#include <vpx/vpx_decoder.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <map>
#include <string>
#include <vector>

// WebM movies against the libraries they stand on, in the same run: a VP8 picture through
// WebMVideoData::GetFrame against libvpx decoding the same packets from memory at 1x, 10x and 100x
// pixels; the sound track through WebMAudioData::GetFrame against libvorbis decoding the same
// packets (with the same 16-bit conversion); and Open of movies 1x, 10x and 100x as long, whose
// cost must follow the number of clusters.
namespace {

using vx::test::Bytes;
using vx::test::EbmlWriter;

constexpr int64_t kFrameMs = 1000 / vx::test::kClipFramesPerSecond;

struct Movie {
	std::vector<vx::test::EncodedFrame> pictures;
	vx::test::EncodedSound sound;
	Bytes file;
	size_t clusters = 0;
};

Bytes SimpleBlock(uint64_t track, int64_t relative_ms, bool key, const Bytes &frame) {
	Bytes body{uint8_t(0x80 | track), uint8_t(uint16_t(relative_ms) >> 8), uint8_t(relative_ms),
	           uint8_t(key ? 0x80 : 0)};
	body.insert(body.end(), frame.begin(), frame.end());
	return body;
}

// The pattern repeated that many times (a cluster at each key frame), with the tone once.
Movie MakeMovie(uint32_t width, uint32_t height, uint32_t repeats, bool sound) {
	Movie movie;
	movie.pictures = vx::test::EncodePatternVideo(vx::test::ClipCodec::VP8, width, height);
	if (sound)
		movie.sound = vx::test::EncodeToneVorbis("");

	EbmlWriter header;
	header.String(EbmlWriter::DocType, "webm");
	EbmlWriter info;
	info.Unsigned(EbmlWriter::TimecodeScale, 1000000);
	const size_t count = movie.pictures.size() * repeats;
	info.Float(EbmlWriter::Duration, double(count * kFrameMs));
	EbmlWriter tracks, video, video_settings;
	video.Unsigned(EbmlWriter::TrackNumber, 1);
	video.Unsigned(EbmlWriter::TrackType, 1);
	video.String(EbmlWriter::CodecId, "V_VP8");
	video_settings.Unsigned(EbmlWriter::PixelWidth, width);
	video_settings.Unsigned(EbmlWriter::PixelHeight, height);
	video.Master(EbmlWriter::Video, video_settings);
	tracks.Master(EbmlWriter::TrackEntry, video);
	if (sound) {
		EbmlWriter audio;
		audio.Unsigned(EbmlWriter::TrackNumber, 2);
		audio.Unsigned(EbmlWriter::TrackType, 2);
		audio.String(EbmlWriter::CodecId, "A_VORBIS");
		audio.Binary(EbmlWriter::CodecPrivate, vx::test::VorbisCodecPrivate(movie.sound));
		tracks.Master(EbmlWriter::TrackEntry, audio);
	}
	EbmlWriter segment;
	segment.Master(EbmlWriter::Info, info);
	segment.Master(EbmlWriter::Tracks, tracks);

	// Sound packets by the cluster their time falls in.
	std::map<size_t, std::vector<const vx::test::EncodedSound::Packet *>> sound_of;
	for (const auto &packet : movie.sound.packets) {
		const int64_t ms = packet.first_sample * 1000 / vx::test::kToneRate;
		sound_of[size_t(ms / (kFrameMs * vx::test::kClipKeyFrameInterval))].push_back(&packet);
	}
	for (size_t first = 0; first < count; first += vx::test::kClipKeyFrameInterval) {
		const int64_t start = int64_t(first) * kFrameMs;
		EbmlWriter cluster;
		cluster.Unsigned(EbmlWriter::Timecode, uint64_t(start));
		const size_t end = std::min(count, first + vx::test::kClipKeyFrameInterval);
		for (size_t f = first; f < end; ++f) {
			const vx::test::EncodedFrame &picture = movie.pictures[f % movie.pictures.size()];
			cluster.Binary(EbmlWriter::SimpleBlock,
			               SimpleBlock(1, int64_t(f) * kFrameMs - start, picture.key, picture.bytes));
		}
		for (const auto *packet : sound_of[movie.clusters])
			cluster.Binary(
			    EbmlWriter::SimpleBlock,
			    SimpleBlock(2, packet->first_sample * 1000 / vx::test::kToneRate - start, true, packet->bytes));
		segment.Master(EbmlWriter::Cluster, cluster);
		++movie.clusters;
	}
	EbmlWriter file;
	file.Master(EbmlWriter::Ebml, header);
	file.Master(EbmlWriter::Segment, segment);
	movie.file = file.GetBytes();
	return movie;
}

struct Files {
	Files() : memory(new vx::io::Memory) {
		filesystem.Mount(memory.get());
		vx::SetFilesystem(&filesystem);
	}
	void Put(const std::string &name, const Bytes &bytes) {
		filesystem.FileSave(vx::string(name.c_str()), bytes.data(), bytes.size());
	}
	vx::io::Filesystem filesystem;
	vx::shared_ptr<vx::io::Memory> memory;
};

Files &GetFiles() {
	static Files files;
	return files;
}

// 64 x 48, then about 10 and 100 times the pixels.
const uint32_t kSizes[3][2] = {{64, 48}, {208, 148}, {640, 480}};

const Movie &PictureMovie(int64_t scale) {
	static std::map<int64_t, Movie> movies;
	auto found = movies.find(scale);
	if (found == movies.end()) {
		const uint32_t *size = kSizes[scale == 1 ? 0 : scale == 10 ? 1 : 2];
		found = movies.emplace(scale, MakeMovie(size[0], size[1], 10, false)).first;
		GetFiles().Put("pictures_" + std::to_string(scale) + ".webm", found->second.file);
	}
	return found->second;
}

void BM_WebMVideoGetFrame(benchmark::State &state) {
	PictureMovie(state.range(0));
	const std::string path = "pictures_" + std::to_string(state.range(0)) + ".webm";
	vx::WebMMovie movie;
	movie.Open(path.c_str());
	vx::shared_ptr<vx::VideoFrame> frame = new vx::VideoFrame;
	for (auto _ : state) {
		if (!movie.GetVideoData()->GetFrame(frame.get())) {
			movie.Seek(0);
			movie.GetVideoData()->GetFrame(frame.get());
		}
		benchmark::DoNotOptimize(frame->GetPlaneData(0)->GetData());
	}
	state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WebMVideoGetFrame)->Arg(1)->Arg(10)->Arg(100);

// The yardstick: libvpx decoding the same packets from memory, the picture only looked at.
void BM_LibvpxDecodeFromMemory(benchmark::State &state) {
	const Movie &movie = PictureMovie(state.range(0));
	std::vector<const Bytes *> packets;
	for (size_t r = 0; r < 10; ++r)
		for (const auto &picture : movie.pictures)
			packets.push_back(&picture.bytes);
	vpx_codec_ctx_t decoder{};
	vpx_codec_dec_cfg_t config{0, 0, 0};
	vpx_codec_dec_init(&decoder, vpx_codec_vp8_dx(), &config, 0);
	size_t next = 0;
	for (auto _ : state) {
		const Bytes &packet = *packets[next];
		next = (next + 1) % packets.size();
		vpx_codec_decode(&decoder, packet.data(), unsigned(packet.size()), nullptr, 0);
		vpx_codec_iter_t iterator = nullptr;
		benchmark::DoNotOptimize(vpx_codec_get_frame(&decoder, &iterator));
	}
	vpx_codec_destroy(&decoder);
	state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LibvpxDecodeFromMemory)->Arg(1)->Arg(10)->Arg(100);

const Movie &SoundMovie() {
	static Movie movie = [] {
		Movie made = MakeMovie(64, 48, 1, true);
		GetFiles().Put("sound.webm", made.file);
		return made;
	}();
	return movie;
}

void BM_WebMAudioGetFrameToTheEnd(benchmark::State &state) {
	SoundMovie();
	vx::WebMMovie movie;
	movie.Open("sound.webm");
	vx::AudioData *audio = movie.GetAudioData();
	std::vector<uint8_t> buffer(audio->GetFrameSize());
	int64_t bytes = 0;
	for (auto _ : state) {
		vx::time timestamp;
		while (audio->GetState() == vx::AudioData::Ready) {
			bytes += int64_t(audio->GetFrame(buffer.data(), timestamp));
		}
		state.PauseTiming();
		movie.Open("sound.webm");
		audio = movie.GetAudioData();
		state.ResumeTiming();
	}
	state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_WebMAudioGetFrameToTheEnd);

// The yardstick: libvorbis on the same packets, converted to 16 bits the same way.
void BM_LibvorbisDecodeSamePackets(benchmark::State &state) {
	const Movie &movie = SoundMovie();
	int64_t bytes = 0;
	std::vector<int16_t> out(8192 * 2);
	for (auto _ : state) {
		// Set up outside the timing, as the movie's decoder is.
		state.PauseTiming();
		vorbis_info info;
		vorbis_comment comment;
		vorbis_info_init(&info);
		vorbis_comment_init(&comment);
		for (int i = 0; i < 3; ++i) {
			ogg_packet packet{};
			packet.packet = const_cast<unsigned char *>(movie.sound.headers[i].data());
			packet.bytes = long(movie.sound.headers[i].size());
			packet.b_o_s = i == 0;
			vorbis_synthesis_headerin(&info, &comment, &packet);
		}
		vorbis_dsp_state dsp;
		vorbis_block block;
		vorbis_synthesis_init(&dsp, &info);
		vorbis_block_init(&dsp, &block);
		state.ResumeTiming();
		for (const auto &sound_packet : movie.sound.packets) {
			ogg_packet packet{};
			packet.packet = const_cast<unsigned char *>(sound_packet.bytes.data());
			packet.bytes = long(sound_packet.bytes.size());
			packet.granulepos = -1;
			if (vorbis_synthesis(&block, &packet) == 0)
				vorbis_synthesis_blockin(&dsp, &block);
			float **pcm = nullptr;
			const int n = vorbis_synthesis_pcmout(&dsp, &pcm);
			for (int s = 0; s < n; ++s)
				for (int c = 0; c < info.channels; ++c)
					out[size_t(s) * info.channels + c] =
					    int16_t(std::clamp<long>(std::lrint(pcm[c][s] * 32768.0f), -32768, 32767));
			benchmark::DoNotOptimize(out.data());
			vorbis_synthesis_read(&dsp, n);
			bytes += int64_t(n) * info.channels * 2;
		}
		state.PauseTiming();
		vorbis_block_clear(&block);
		vorbis_dsp_clear(&dsp);
		vorbis_comment_clear(&comment);
		vorbis_info_clear(&info);
		state.ResumeTiming();
	}
	state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_LibvorbisDecodeSamePackets);

// Open lists the clusters and reads no frame: its cost follows the cluster count.
void BM_WebMMovieOpen(benchmark::State &state) {
	static std::map<int64_t, size_t> clusters;
	const std::string path = "long_" + std::to_string(state.range(0)) + ".webm";
	if (!clusters.count(state.range(0))) {
		const Movie movie = MakeMovie(64, 48, uint32_t(state.range(0)), false);
		GetFiles().Put(path, movie.file);
		clusters[state.range(0)] = movie.clusters;
	}
	for (auto _ : state) {
		vx::WebMMovie movie;
		benchmark::DoNotOptimize(movie.Open(path.c_str()));
	}
	state.counters["clusters"] = double(clusters[state.range(0)]);
	state.counters["per_cluster"] = benchmark::Counter(
	    double(clusters[state.range(0)]), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_WebMMovieOpen)->Arg(1)->Arg(10)->Arg(100);

} // namespace
