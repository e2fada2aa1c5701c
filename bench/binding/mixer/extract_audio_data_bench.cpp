// vx.ExtractAudioData from Lua, a sound file on disk to a blob Lua owns, against libsndfile called
// as a C programmer calls it: sf_open on the same file, then one sf_readf_short into one buffer of
// the right size. WAV (16-bit PCM) and Ogg Vorbis, 48 kHz stereo, 15 s, 2 min and 8 min long, warm
// (the file in the page cache) and cold (dropped from it before each run, for both contestants).
// The counters give the process CPU time of both and its ratio (see bench/alternating_cpu.h). Each
// run closes its file and frees its samples; the Lua state's full collection runs between runs.

#include "bench/alternating_cpu.h"
#include "engine/io/cfile.h"
#include "engine/io/filesystem.h"
#include "engine/mixer/audio_io.h"
#include "plugins/sound_codec_sndfile/sndfile_audio_codec.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <lua.hpp>
#include <sndfile.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

extern "C" int luaopen_vx(lua_State *L);

namespace {

constexpr int kRate = 48000, kChannels = 2;

// The files are kept between runs: encoding 8 minutes of Vorbis takes a while.
const std::string &Folder() {
	static const std::string folder = [] {
		std::string made = "/tmp/morvane_extract_audio_bench";
		mkdir(made.c_str(), 0755);
		return made;
	}();
	return folder;
}

std::string FileName(int seconds, bool ogg) { return "music" + std::to_string(seconds) + (ogg ? ".ogg" : ".wav"); }

// A two-voice sweep, written by libsndfile under a temporary name first so that a run stopped
// halfway leaves no partial file behind.
bool Ensure(int seconds, bool ogg) {
	const std::string path = Folder() + "/" + FileName(seconds, ogg);
	if (access(path.c_str(), R_OK) == 0)
		return true;
	const std::string partial = path + ".partial";
	SF_INFO info = {};
	info.samplerate = kRate;
	info.channels = kChannels;
	info.format = ogg ? SF_FORMAT_OGG | SF_FORMAT_VORBIS : SF_FORMAT_WAV | SF_FORMAT_PCM_16;
	SNDFILE *file = sf_open(partial.c_str(), SFM_WRITE, &info);
	if (!file)
		return false;
	std::vector<float> block(size_t(kRate) * kChannels);
	for (int s = 0; s < seconds; ++s) {
		for (int f = 0; f < kRate; ++f) {
			const double t = s + double(f) / kRate;
			for (int c = 0; c < kChannels; ++c)
				block[size_t(f) * kChannels + c] = float(0.5 * std::sin(2 * M_PI * (220 + 110 * c) * t * (1 + t / 60)));
		}
		sf_writef_float(file, block.data(), kRate);
	}
	sf_close(file);
	return std::rename(partial.c_str(), path.c_str()) == 0;
}

void DropFromPageCache(const std::string &path) {
	const int descriptor = open(path.c_str(), O_RDONLY);
	if (descriptor < 0)
		return;
	fdatasync(descriptor);
	posix_fadvise(descriptor, 0, 0, POSIX_FADV_DONTNEED);
	close(descriptor);
}

// The engine as a script meets it: the process filesystem on the folder, the sndfile codec in the
// process's registry and the vx module in a Lua state.
struct Engine {
	Engine() : files(new vx::io::CFile(Folder().c_str())) {
		filesystem.Mount(files.get());
		vx::SetFilesystem(&filesystem);
		io.codecs.push_back(new vx::SndfileAudioCodec);
		vx::SetAudioIO(&io);
		L = luaL_newstate();
		luaL_openlibs(L);
		luaopen_vx(L);
		lua_settop(L, 0);
		luaL_loadstring(L, "local data = vx.GetAudioIO():Open(...)\n"
		                   "local count, blob = vx.ExtractAudioData(data)\n"
		                   "blob:Free()\n"
		                   "return count");
		chunk = luaL_ref(L, LUA_REGISTRYINDEX);
	}
	~Engine() {
		lua_close(L);
		vx::SetAudioIO(nullptr);
		vx::SetFilesystem(nullptr);
	}
	// The state's own garbage, collected between runs: a full collection walks the whole module,
	// which is no part of decoding a sound.
	void Collect() { lua_gc(L, LUA_GCCOLLECT, 0); }
	// The bytes extracted; the blob's bytes are freed before it returns, as the yardstick frees its
	// buffer (the data goes with the next collection).
	double Extract(const std::string &name) {
		lua_rawgeti(L, LUA_REGISTRYINDEX, chunk);
		lua_pushstring(L, name.c_str());
		double count = -1;
		if (lua_pcall(L, 1, 1, 0) == 0)
			count = lua_tonumber(L, -1);
		lua_pop(L, 1);
		return count;
	}

	vx::io::Filesystem filesystem;
	vx::shared_ptr<vx::io::CFile> files;
	vx::AudioIO io;
	lua_State *L = nullptr;
	int chunk = LUA_NOREF;
};

// libsndfile's plain use: the file opened by path, every sample frame read at once into one buffer.
double SfReadfShort(const std::string &path) {
	SF_INFO info = {};
	SNDFILE *file = sf_open(path.c_str(), SFM_READ, &info);
	if (!file)
		return -1;
	std::unique_ptr<short[]> samples(new short[size_t(info.frames) * size_t(info.channels)]);
	const sf_count_t read = sf_readf_short(file, samples.get(), info.frames);
	benchmark::DoNotOptimize(samples.get());
	sf_close(file);
	return double(read) * info.channels * 2;
}

void BM_ExtractAudioDataFromLua(benchmark::State &state) {
	const int seconds = int(state.range(0));
	const bool ogg = state.range(1) != 0, cold = state.range(2) != 0;
	if (!Ensure(seconds, ogg)) {
		state.SkipWithError("cannot write the sound file");
		return;
	}
	static Engine engine;
	const std::string name = FileName(seconds, ogg), path = Folder() + "/" + name;
	double ours = 0, theirs = 0;
	auto prepare = [&] {
		engine.Collect();
		if (cold)
			DropFromPageCache(path);
	};
	bench::RunContestants(state, {{"libsndfile", [&] { theirs = SfReadfShort(path); }, prepare},
	                              {"extract", [&] { ours = engine.Extract(name); }, prepare}});
	if (ours != theirs)
		state.SkipWithError("the contestants read different byte counts");
	state.SetBytesProcessed(int64_t(state.iterations() * ours));
}
BENCHMARK(BM_ExtractAudioDataFromLua)
    ->ArgsProduct({{15, 120, 480}, {0, 1}, {0, 1}})
    ->ArgNames({"seconds", "ogg", "cold"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
