#include "engine/video/video_data.h"
#include "engine/video/video_format.h"
#include "engine/video/video_frame.h"

#include "tests/engine/video/stub_video_data.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

// The frame-decoding worker's cost per request against a direct GetFrame on the same video data,
// whose picture is a few bytes so that only the queueing, the hand-over and the answer show; with
// 1, 10 and 100 requests in flight, the cost per request must stay flat. ClearFrame against memset
// of the same bytes at 1x, 10x and 100x pixels.
namespace {

class CheapVideoData : public vx::test::StubVideoData {
public:
	bool GetFrame(vx::VideoFrame *frame) override {
		std::lock_guard<vx::critical_section> held(lock);
		frame->BeginPicture();
		vx::BinaryBlob &plane = *frame->GetPlaneData(vx::VideoFrame::Y);
		plane.Reset();
		plane.WriteInt(++pictures);
		frame->EndPicture();
		return true;
	}

private:
	int32_t pictures = 0;
};

std::vector<vx::shared_ptr<vx::VideoFrame>> Frames(int64_t count) {
	std::vector<vx::shared_ptr<vx::VideoFrame>> frames;
	for (int64_t i = 0; i < count; ++i)
		frames.push_back(new vx::VideoFrame);
	return frames;
}

void BM_DirectGetFrame(benchmark::State &state) {
	vx::shared_ptr<CheapVideoData> data(new CheapVideoData);
	const auto frames = Frames(state.range(0));
	for (auto _ : state)
		for (const auto &frame : frames)
			benchmark::DoNotOptimize(data->GetFrame(frame));
	state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DirectGetFrame)->Arg(1)->Arg(10)->Arg(100);

// Queue n requests, then wait for every answer.
void BM_GetFrameAsyncRoundTrip(benchmark::State &state) {
	vx::shared_ptr<CheapVideoData> data(new CheapVideoData);
	const auto frames = Frames(state.range(0));
	std::vector<vx::future<bool>> answers(frames.size(), vx::future<bool>(nullptr));
	for (auto _ : state) {
		for (size_t i = 0; i < frames.size(); ++i)
			answers[i] = data->GetFrameAsync(frames[i]);
		for (const auto &answer : answers)
			benchmark::DoNotOptimize(answer.get());
	}
	state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_GetFrameAsyncRoundTrip)->Arg(1)->Arg(10)->Arg(100)->UseRealTime();

// Sizes of 1x, 10x and 100x the pixels of 64 x 48; the middle one is odd on both sides.
const int64_t kSizes[][2] = {{64, 48}, {203, 151}, {640, 480}};

void SizeArguments(benchmark::internal::Benchmark *benchmark) {
	for (const auto &size : kSizes)
		benchmark->Args({size[0], size[1]});
}

uint64_t Yv12Bytes(const vx::VideoFormat &format) {
	return format.GetPlaneSize(0) + format.GetPlaneSize(1) + format.GetPlaneSize(2);
}

// A frame reused from picture to picture: its planes have grown once.
void BM_ClearFrameYv12(benchmark::State &state) {
	const vx::VideoFormat format{vx::VideoFormat::YV12, uint32_t(state.range(0)), uint32_t(state.range(1))};
	vx::shared_ptr<vx::VideoFrame> frame(new vx::VideoFrame);
	for (auto _ : state) {
		format.ClearFrame(frame);
		benchmark::DoNotOptimize(frame->GetPlaneData(1)->GetData());
	}
	state.SetBytesProcessed(int64_t(state.iterations() * Yv12Bytes(format)));
}
BENCHMARK(BM_ClearFrameYv12)->Apply(SizeArguments);

// The slow path: a new frame each time, so every plane is allocated.
void BM_ClearFrameYv12NewFrame(benchmark::State &state) {
	const vx::VideoFormat format{vx::VideoFormat::YV12, uint32_t(state.range(0)), uint32_t(state.range(1))};
	for (auto _ : state) {
		vx::shared_ptr<vx::VideoFrame> frame(new vx::VideoFrame);
		format.ClearFrame(frame);
		benchmark::DoNotOptimize(frame->GetPlaneData(1)->GetData());
	}
	state.SetBytesProcessed(int64_t(state.iterations() * Yv12Bytes(format)));
}
BENCHMARK(BM_ClearFrameYv12NewFrame)->Apply(SizeArguments);

// Yardstick: memset of the same three planes into buffers allocated once.
void BM_MemsetYv12(benchmark::State &state) {
	const vx::VideoFormat format{vx::VideoFormat::YV12, uint32_t(state.range(0)), uint32_t(state.range(1))};
	std::vector<char> planes[3];
	for (uint32_t plane = 0; plane < 3; ++plane)
		planes[plane].resize(format.GetPlaneSize(plane));
	for (auto _ : state) {
		std::memset(planes[0].data(), 0, planes[0].size());
		std::memset(planes[1].data(), 127, planes[1].size());
		std::memset(planes[2].data(), 127, planes[2].size());
		benchmark::DoNotOptimize(planes[1].data());
		benchmark::ClobberMemory();
	}
	state.SetBytesProcessed(int64_t(state.iterations() * Yv12Bytes(format)));
}
BENCHMARK(BM_MemsetYv12)->Apply(SizeArguments);

} // namespace
