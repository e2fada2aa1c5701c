#include "bench/alternating_cpu.h"
#include "bench/engine/video/bench_movies.h"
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
#include <utility>
#include <vector>

// WebM movies against the libraries they stand on, in the same run: a VP8 picture through
// WebMVideoData::GetFrame against libvpx decoding the same packets from memory at 1x, 10x and 100x
// pixels; the sound track through WebMAudioData::GetFrame against libvorbis decoding the same
// packets (with the same 16-bit conversion); and Open of movies 1x, 10x and 100x as long, whose
// cost must follow the number of clusters.
namespace {

using vx::test::Bytes;
using vx::test::EbmlWriter;

using bench::GetFiles;
using bench::kFrameMs;
using bench::MakeMovie;
using bench::Movie;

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

// Whole movies at the sizes games play, 640 x 480 and 1280 x 720, 10 and 100 pictures long: every
// picture through WebMVideoData::GetFrame (the movie opened on the process filesystem and read to
// its end) against libvpx decoding the same packets from memory, as vpxdec --noblit does, each
// with its decoder made and destroyed, alternated in one run by CPU time (bench/alternating_cpu.h).
void BM_WebMMovieFramesAgainstLibvpx(benchmark::State &state) {
	const auto width = uint32_t(state.range(0)), height = width == 1280 ? 720u : 480u;
	const auto repeats = uint32_t(state.range(1));
	static std::map<std::pair<uint32_t, uint32_t>, Movie> movies;
	const std::string path = "frames_" + std::to_string(width) + "_" + std::to_string(repeats) + ".webm";
	auto found = movies.find({width, repeats});
	if (found == movies.end()) {
		found = movies.emplace(std::make_pair(width, repeats), MakeMovie(width, height, repeats, false)).first;
		GetFiles().Put(path, found->second.file);
	}
	const Movie &movie = found->second;
	size_t decoded = 0, read = 0;
	auto libvpx = [&] {
		vpx_codec_ctx_t decoder{};
		vpx_codec_dec_cfg_t config{0, 0, 0};
		vpx_codec_dec_init(&decoder, vpx_codec_vp8_dx(), &config, 0);
		decoded = 0;
		for (uint32_t r = 0; r < repeats; ++r)
			for (const auto &picture : movie.pictures) {
				vpx_codec_decode(&decoder, picture.bytes.data(), unsigned(picture.bytes.size()), nullptr, 0);
				vpx_codec_iter_t iterator = nullptr;
				while (const vpx_image_t *image = vpx_codec_get_frame(&decoder, &iterator)) {
					benchmark::DoNotOptimize(image->planes[0]);
					++decoded;
				}
			}
		vpx_codec_destroy(&decoder);
	};
	vx::shared_ptr<vx::VideoFrame> frame = new vx::VideoFrame;
	auto get_frame = [&] {
		vx::WebMMovie webm;
		webm.Open(path.c_str());
		read = 0;
		while (webm.GetVideoData()->GetFrame(frame.get())) {
			benchmark::DoNotOptimize(frame->GetPlaneData(0)->GetData());
			++read;
		}
	};
	bench::RunContestants(state, {{"libvpx", libvpx}, {"get_frame", get_frame}});
	if (read != decoded)
		state.SkipWithError("the contestants gave different picture counts");
	state.counters["pictures"] = double(read);
}
BENCHMARK(BM_WebMMovieFramesAgainstLibvpx)
    ->ArgsProduct({{640, 1280}, {1, 10}})
    ->ArgNames({"width", "repeats"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
