// Reading a 16 MiB deflated entry through the zip driver, against inflating the same deflate
// stream with zlib alone.
#include "engine/io/memory_driver.h"
#include "engine/io/zip_driver.h"
#include "tests/engine/io/zip_fixture.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr size_t entry_size = size_t(16) << 20;

// Text-like content that deflates to about a third: words from a small vocabulary in a
// pseudo-random order.
std::string Content() {
	static const char *const words[] = {"engine ",  "scene ",  "node ",     "light ",   "camera ", "mesh ",
	                                    "texture ", "shader ", "material ", "physics ", "audio ",  "script ",
	                                    "0.25 ",    "1024 ",   "-3.5 ",     "\n"};
	std::string text;
	text.reserve(entry_size + 16);
	uint32_t state = 12345;
	while (text.size() < entry_size) {
		state = state * 1664525u + 1013904223u;
		text += words[(state >> 24) % 16];
		if ((state >> 8) % 7 == 0)
			text += std::to_string(state % 100000) + " ";
	}
	text.resize(entry_size);
	return text;
}

struct Fixture {
	Fixture() {
		archive = BuildZip({{"big.txt", Content(), Z_DEFLATED}});
		if (archive.empty())
			std::abort();
		// The deflate stream follows the local header, the name and the extra field.
		auto word = [&](size_t at) { return size_t(uint8_t(archive[at])) | size_t(uint8_t(archive[at + 1])) << 8; };
		const size_t start = 30 + word(26) + word(28);
		const size_t length = size_t(word(18)) | word(20) << 16;
		stream = archive.substr(start, length);
	}
	std::string archive;
	std::string stream;
};

const Fixture &Data() {
	static const Fixture fixture;
	return fixture;
}

void ZipDriverReadsDeflatedEntry(benchmark::State &state) {
	const Fixture &data = Data();
	vx::shared_ptr<vx::io::Memory> memory(new vx::io::Memory);
	{
		std::unique_ptr<vx::io::Handle> writer(memory->Open("archive.zip", vx::io::ModeWrite));
		writer->Write(data.archive.data(), data.archive.size());
	}
	vx::shared_ptr<vx::io::Zip> zip(new vx::io::Zip(memory->Open("archive.zip")));
	std::vector<char> out(entry_size);
	for (auto _ : state) {
		std::unique_ptr<vx::io::Handle> handle(zip->Open("big.txt"));
		if (!handle || handle->Read(out.data(), out.size()) != entry_size)
			state.SkipWithError("read failed");
		benchmark::DoNotOptimize(out.data());
	}
	state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(entry_size));
}
BENCHMARK(ZipDriverReadsDeflatedEntry)->Unit(benchmark::kMillisecond);

// Inflates into out, which holds the entry's size.
bool Inflate(const std::string &deflated, char *out) {
	z_stream stream{};
	inflateInit2(&stream, -MAX_WBITS);
	stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(deflated.data()));
	stream.avail_in = uInt(deflated.size());
	stream.next_out = reinterpret_cast<Bytef *>(out);
	stream.avail_out = uInt(entry_size);
	const bool done = inflate(&stream, Z_FINISH) == Z_STREAM_END && stream.total_out == entry_size;
	inflateEnd(&stream);
	return done;
}

// The same output buffer every time: no fresh memory to fault in.
void ZlibInflatesTheSameStream(benchmark::State &state) {
	const Fixture &data = Data();
	std::vector<char> out(entry_size);
	for (auto _ : state) {
		if (!Inflate(data.stream, out.data()))
			state.SkipWithError("inflate failed");
		benchmark::DoNotOptimize(out.data());
	}
	state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(entry_size));
}
BENCHMARK(ZlibInflatesTheSameStream)->Unit(benchmark::kMillisecond);

// A new output buffer each time, as a reader that keeps the bytes needs.
void ZlibInflatesIntoFreshMemory(benchmark::State &state) {
	const Fixture &data = Data();
	for (auto _ : state) {
		std::unique_ptr<char[]> out(new char[entry_size]);
		if (!Inflate(data.stream, out.get()))
			state.SkipWithError("inflate failed");
		benchmark::DoNotOptimize(out.get());
	}
	state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(entry_size));
}
BENCHMARK(ZlibInflatesIntoFreshMemory)->Unit(benchmark::kMillisecond);

} // namespace
