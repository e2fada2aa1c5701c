/*
 * Times the codec and the raw decoding libraries over identical bytes, so that the difference
 * shows what the codec's layer costs. One shared Files object makes each sound at its first
 * request, keeps the bytes for the yardsticks and puts them in a memory file for the codec, which
 * leaves the making outside the timed loops. Each benchmark opens and decodes afresh in every
 * iteration and reports the decoded bytes of the last pass times the iterations. The libsndfile
 * yardsticks read through the callbacks of Memory, the libvorbisfile one through a reader of the
 * test helpers.
 */
#include "engine/mixer/audio_io.h"
#include "engine/mixer/extract_audio_data.h"
#include "plugins/sound_codec_sndfile/sndfile_audio_codec.h"
#include "tests/engine/io/memory_files.h"
#include "tests/plugins/sound_codec_sndfile/sound_files.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

// Decoding through the codec against the libraries called directly on the same bytes, in the same
// run: Ogg Vorbis against libvorbisfile's ov_read, and whole WAV files through ExtractAudioData
// (with the codec's exact size hint, and with none) against one sf_readf_short into a buffer of the
// right size. Lengths of 1x, 10x and 100x show how each grows.
namespace {

struct Files : vx::test::MemoryFiles {
	Files() { io.codecs.push_back(new vx::SndfileAudioCodec); }
	vx::AudioIO io;
	std::map<std::string, std::string> bytes;

	// Calls make only when the path is new; a later call with another make or arg still gets the
	// first bytes, so the path must name the content. The returned reference survives later
	// insertions, as std::map entries do not move.
	const std::string &Ensure(const std::string &path, std::string (*make)(int), int arg) {
		auto found = bytes.find(path);
		if (found == bytes.end()) {
			found = bytes.emplace(path, make(arg)).first;
			Put(path.c_str(), found->second);
		}
		return found->second;
	}
};

Files &Shared() {
	static Files files;
	return files;
}

// libsndfile reading straight from memory.
struct Memory {
	const std::string *bytes;
	sf_count_t position = 0;
	static sf_count_t Length(void *user) { return sf_count_t(static_cast<Memory *>(user)->bytes->size()); }
	static sf_count_t Seek(sf_count_t offset, int whence, void *user) {
		auto *self = static_cast<Memory *>(user);
		// Whatever is neither SEEK_SET nor SEEK_CUR counts from the end.
		const sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? self->position : Length(user);
		// The clamp keeps position between 0 and the length, which Read relies on: in 100 bytes,
		// an offset of -10 from the end gives 90 and +10 gives 100.
		self->position = std::min<sf_count_t>(std::max<sf_count_t>(base + offset, 0), Length(user));
		return self->position;
	}
	static sf_count_t Read(void *out, sf_count_t count, void *user) {
		auto *self = static_cast<Memory *>(user);
		// Only what is left is copied: at position 90 of 100, a request for 16 takes 10, and the
		// next one takes 0, which tells libsndfile that the data has ended.
		const sf_count_t taken = std::min(count, Length(user) - self->position);
		std::memcpy(out, self->bytes->data() + self->position, size_t(taken));
		self->position += taken;
		return taken;
	}
	// The struct needs a write callback, but the files are opened with SFM_READ, so nothing is
	// written.
	static sf_count_t Write(const void *, sf_count_t, void *) { return 0; }
	static sf_count_t Tell(void *user) { return static_cast<Memory *>(user)->position; }
};
// The initialisers go by position, so they must keep the order of SF_VIRTUAL_IO: length, seek,
// read, write, tell.
SF_VIRTUAL_IO memory_callbacks = {Memory::Length, Memory::Seek, Memory::Read, Memory::Write, Memory::Tell};

// The unnamed int is there only to fit the signature that Ensure expects of make.
std::string Vorbis20s(int) { return sound_files::OggVorbis(sound_files::Music(48000 * 20, 2, 48000), 2, 48000); }
// 100 sample frames more than the seconds: the last frame is short, as it mostly is, and asks for
// room past an exact hint.
std::string WavSeconds(int seconds) {
	return sound_files::Wav16(2, 48000, sound_files::Pattern16(uint32_t(48000 * seconds + 100), 2));
}

void BM_VorbisThroughCodec(benchmark::State &state) {
	Files &files = Shared();
	files.Ensure("music.ogg", Vorbis20s, 0);
	std::vector<char> buffer;
	uint64_t total = 0;
	for (auto _ : state) {
		vx::shared_ptr<vx::AudioData> data(files.io.Open("music.ogg"));
		// The buffer lives outside the loop, so once it has grown, later iterations reuse its
		// storage.
		buffer.resize(data->GetFrameSize());
		vx::time timestamp;
		// Reset for each pass, because the iteration count is multiplied in after the loop.
		total = 0;
		while (!data->IsEOF())
			total += data->GetFrame(buffer.data(), timestamp);
	}
	state.SetBytesProcessed(int64_t(state.iterations() * total));
}
BENCHMARK(BM_VorbisThroughCodec)->Unit(benchmark::kMillisecond);

void BM_VorbisOvReadYardstick(benchmark::State &state) {
	const std::string &file = Shared().Ensure("music.ogg", Vorbis20s, 0);
	uint64_t total = 0;
	for (auto _ : state) {
		sound_files::MemoryReader reader{&file};
		OggVorbis_File vorbis;
		if (ov_open_callbacks(&reader, &vorbis, nullptr, 0, sound_files::MemoryReader::Callbacks()) != 0) {
			state.SkipWithError("libvorbisfile cannot open the file");
			return;
		}
		// 12000 bytes hold 3000 stereo frames of 16-bit samples, the same block as the libsndfile
		// yardstick asks for.
		char buffer[12000];
		int section = 0;
		total = 0;
		// The arguments 0, 2, 1 ask for little-endian, two-byte, signed samples. ov_read returns 0
		// at the end and a negative number on an error, and either ends the loop.
		for (long n; (n = ov_read(&vorbis, buffer, sizeof(buffer), 0, 2, 1, &section)) > 0;)
			total += uint64_t(n);
		ov_clear(&vorbis);
	}
	state.SetBytesProcessed(int64_t(state.iterations() * total));
}
BENCHMARK(BM_VorbisOvReadYardstick)->Unit(benchmark::kMillisecond);

// libsndfile's own 16-bit path on the same file, frame by frame: what the codec adds to libsndfile.
void BM_VorbisSfReadfShortYardstick(benchmark::State &state) {
	const std::string &file = Shared().Ensure("music.ogg", Vorbis20s, 0);
	uint64_t total = 0;
	for (auto _ : state) {
		Memory memory{&file};
		// libsndfile wants the format field zero before it opens a file for reading, and fills the
		// struct in itself.
		SF_INFO info = {};
		SNDFILE *sound = sf_open_virtual(&memory_callbacks, SFM_READ, &info, &memory);
		std::vector<short> frame(size_t(3000) * size_t(info.channels));
		total = 0;
		for (sf_count_t n; (n = sf_readf_short(sound, frame.data(), 3000)) > 0;)
			total += uint64_t(n) * info.channels * 2;
		sf_close(sound);
	}
	state.SetBytesProcessed(int64_t(state.iterations() * total));
}
BENCHMARK(BM_VorbisSfReadfShortYardstick)->Unit(benchmark::kMillisecond);

// The codec's data without its size hint.
class Hintless : public vx::AudioData {
public:
	// The format is copied into the base's own field, while the calls below are forwarded to
	// inner.
	explicit Hintless(vx::AudioData *inner) : inner(inner) { format = inner->GetFormat(); }
	bool Open() override { return inner->Open(); }
	void Close() override { inner->Close(); }
	State GetState() const override { return inner->GetState(); }
	bool Seek(vx::time position) override { return inner->Seek(position); }
	uint64_t GetFrame(void *buffer, vx::time &timestamp) override { return inner->GetFrame(buffer, timestamp); }
	uint64_t GetFrameSize() override { return inner->GetFrameSize(); }
	void SetTransform(const vx::Matrix4 &transform) override { inner->SetTransform(transform); }
	// The one override that does not forward: 0 stands for no hint.
	uint64_t GetDataSize() override { return 0; }

private:
	vx::shared_ptr<vx::AudioData> inner;
};

void BM_ExtractAudioData(benchmark::State &state) {
	Files &files = Shared();
	const int seconds = int(state.range(0));
	const bool hint = state.range(1) != 0;
	const std::string path = "wav" + std::to_string(seconds);
	files.Ensure(path, WavSeconds, seconds);
	uint64_t total = 0;
	for (auto _ : state) {
		vx::shared_ptr<vx::AudioData> data(files.io.Open(path.c_str()));
		// The wrapper takes its own reference to the codec's data before data lets go of it, so
		// the wrapped object survives the assignment.
		if (!hint)
			data = new Hintless(data);
		vx::ByteArray bytes;
		total = vx::ExtractAudioData(data, bytes);
		benchmark::DoNotOptimize(bytes.data());
	}
	state.SetBytesProcessed(int64_t(state.iterations() * total));
}
// The product gives six runs, each length with the hint and without; range(0) is the seconds and
// range(1) the hint.
BENCHMARK(BM_ExtractAudioData)
    ->ArgsProduct({{1, 10, 100}, {1, 0}})
    ->ArgNames({"seconds", "hint"})
    ->Unit(benchmark::kMillisecond);

void BM_SfReadfShortYardstick(benchmark::State &state) {
	Files &files = Shared();
	const int seconds = int(state.range(0));
	const std::string path = "wav" + std::to_string(seconds);
	const std::string &file = files.Ensure(path, WavSeconds, seconds);
	uint64_t total = 0;
	for (auto _ : state) {
		Memory memory{&file};
		SF_INFO info = {};
		SNDFILE *sound = sf_open_virtual(&memory_callbacks, SFM_READ, &info, &memory);
		// Allocated inside the loop, since ExtractAudioData also has to fill a new array each
		// time. One second has 48100 frames, so 96200 samples or 192400 bytes.
		std::vector<short> samples(size_t(info.frames) * size_t(info.channels));
		total = uint64_t(sf_readf_short(sound, samples.data(), info.frames)) * info.channels * 2;
		sf_close(sound);
		benchmark::DoNotOptimize(samples.data());
	}
	state.SetBytesProcessed(int64_t(state.iterations() * total));
}
BENCHMARK(BM_SfReadfShortYardstick)->Arg(1)->Arg(10)->Arg(100)->ArgName("seconds")->Unit(benchmark::kMillisecond);

} // namespace
