/*
 * Times loading raw heightmaps through the engine's mounted filesystem and reading the same host
 * files with the C library. A shared fixture makes a temporary folder, installs a filesystem over
 * it and writes a file when its size is first asked for. The benchmarks ask for their file before
 * the timed loop, so writing it is not measured. The registered picture codecs are global state,
 * so each loading benchmark sets them before its loop.
 */
#include "engine/io/cfile.h"
#include "engine/io/filesystem.h"
#include "engine/picture/picture.h"
#include "engine/picture/picture_io.h"
#include "engine/scene/terrain/heightmap.h"
#include "plugins/picture_codec_stb/stb_picture_codec.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// LoadHeightmap of raw 16-bit files of 1024², 2048² and 4096² samples from a host folder,
// against fread of the same file into a buffer of its size; and the slow path, where a picture
// codec is registered and reads the whole file before it gives up.
namespace {

class RawFiles {
public:
	RawFiles() {
		// mkdtemp replaces the X characters in place, so the pattern holds the real folder name
		// afterwards.
		std::string pattern = (std::filesystem::temp_directory_path() / "morvane-heightmap-XXXXXX").string();
		if (mkdtemp(pattern.data()))
			folder = pattern;
		filesystem.Mount(new vx::io::CFile(folder.c_str(), true));
		vx::SetFilesystem(&filesystem);
	}
	~RawFiles() {
		// The global pointer is cleared first, so that it never refers to a filesystem being torn
		// down.
		vx::SetFilesystem(nullptr);
		filesystem.UnmountAll();
		std::error_code ignored;
		// The overload taking an error code reports a failed removal without throwing out of the
		// destructor.
		std::filesystem::remove_all(folder, ignored);
	}
	// The file of side x side samples of 16 bits, written once.
	std::string Name(unsigned side) {
		const std::string name = "ramp" + std::to_string(side) + ".raw";
		const std::string path = folder + "/" + name;
		if (!std::filesystem::exists(path)) {
			std::vector<uint16_t> samples(size_t(side) * side);
			// The ramp wraps at 16 bits: sample 9362 is 65534 and sample 9363 is 5.
			for (size_t i = 0; i < samples.size(); ++i)
				samples[i] = uint16_t(i * 7);
			// The stream is a temporary, so the file is flushed and closed at the end of this
			// statement, before a benchmark opens it.
			std::ofstream(path, std::ios::binary)
			    .write(reinterpret_cast<const char *>(samples.data()), std::streamsize(samples.size() * 2));
		}
		return name;
	}
	std::string HostPath(const std::string &name) const { return folder + "/" + name; }

private:
	std::string folder;
	vx::io::Filesystem filesystem;
};

// Built on first use and destroyed at process exit, so the benchmarks share the files.
RawFiles &Files() {
	static RawFiles files;
	return files;
}

void BM_LoadHeightmapRaw(benchmark::State &state) {
	const auto side = unsigned(state.range(0));
	const std::string name = Files().Name(side);
	vx::SetPictureIO(nullptr);
	for (auto _ : state) {
		vx::Picture picture;
		if (!vx::core::LoadHeightmap(picture, name.c_str(), side, side, 16))
			state.SkipWithError("load failed");
		benchmark::DoNotOptimize(picture.GetData());
	}
	state.SetBytesProcessed(int64_t(state.iterations()) * side * side * 2);
}

void BM_LoadHeightmapRawAfterACodec(benchmark::State &state) {
	const auto side = unsigned(state.range(0));
	const std::string name = Files().Name(side);
	vx::PictureIO codecs;
	vx::shared_ptr<vx::StbPictureCodec> codec(new vx::StbPictureCodec);
	codecs.AddCodec(codec.get());
	vx::SetPictureIO(&codecs);
	for (auto _ : state) {
		vx::Picture picture;
		if (!vx::core::LoadHeightmap(picture, name.c_str(), side, side, 16))
			state.SkipWithError("load failed");
		benchmark::DoNotOptimize(picture.GetData());
	}
	// The set of codecs is a local, so the global pointer must be reset before it goes out of
	// scope.
	vx::SetPictureIO(nullptr);
	state.SetBytesProcessed(int64_t(state.iterations()) * side * side * 2);
}

void BM_YardstickFread(benchmark::State &state) {
	const auto side = unsigned(state.range(0));
	const std::string path = Files().HostPath(Files().Name(side));
	for (auto _ : state) {
		// Opening, sizing and allocating are timed along with the read, since a load starts from
		// just a name too.
		FILE *file = std::fopen(path.c_str(), "rb");
		std::fseek(file, 0, SEEK_END);
		const long size = std::ftell(file);
		std::fseek(file, 0, SEEK_SET);
		void *buffer = std::malloc(size_t(size));
		if (std::fread(buffer, 1, size_t(size), file) != size_t(size))
			state.SkipWithError("short read");
		std::fclose(file);
		benchmark::DoNotOptimize(buffer);
		std::free(buffer);
	}
	state.SetBytesProcessed(int64_t(state.iterations()) * side * side * 2);
}

} // namespace

BENCHMARK(BM_LoadHeightmapRaw)->Arg(1024)->Arg(2048)->Arg(4096)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_YardstickFread)->Arg(1024)->Arg(2048)->Arg(4096)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadHeightmapRawAfterACodec)->Arg(1024)->Arg(4096)->Unit(benchmark::kMillisecond);
