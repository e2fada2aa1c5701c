// Opens the input as a sound file through the registry and the "SNDFILE" codec, as a script
// loading an outside file does; reads some frames, seeks back to the start and to the middle, and
// reads again. An opened data must keep its promises: frames within their size, a known format.
#include "engine/foundation/shared_object.h"
#include "engine/io/filesystem.h"
#include "engine/io/memory_driver.h"
#include "engine/mixer/audio_io.h"
#include "plugins/sound_codec_sndfile/sndfile_audio_codec.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

[[noreturn]] void Broken(const char *promise) {
	std::fprintf(stderr, "SNDFILE codec broke its promise: %s\n", promise);
	std::abort();
}

struct Registry {
	Registry() : memory(new vx::io::Memory) {
		filesystem.Mount(memory.get());
		vx::SetFilesystem(&filesystem);
		io.codecs.push_back(new vx::SndfileAudioCodec);
	}

	vx::io::Filesystem filesystem;
	vx::shared_ptr<vx::io::Memory> memory;
	vx::AudioIO io;
};

// Reads at most that many frames: a file may promise hours of sound.
void ReadSome(vx::AudioData &data, int frames) {
	std::vector<char> buffer(size_t(data.GetFrameSize()));
	vx::time timestamp;
	for (int i = 0; i < frames && !data.IsEOF(); ++i)
		if (data.GetFrame(buffer.data(), timestamp) > buffer.size())
			Broken("a frame fits GetFrameSize");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	static Registry registry;
	registry.filesystem.FileSave(vx::string("input"), data, size);
	vx::shared_ptr<vx::AudioData> sound(registry.io.Open("input"));
	if (!sound)
		return 0;
	const vx::AudioFormat &format = sound->GetFormat();
	if (format.GetChannels() < 1 || format.GetFrequency() < 1 || format.GetResolution() != 16)
		Broken("an opened sound has a playable format");
	ReadSome(*sound, 64);
	sound->Seek(vx::time());
	ReadSome(*sound, 4);
	const uint64_t bytes_per_second = uint64_t(format.GetChannels()) * 2 * format.GetFrequency();
	const uint64_t seconds = sound->GetDataSize() / bytes_per_second;
	sound->Seek(vx::time(int(seconds / 2), 0));
	ReadSome(*sound, 4);
	sound->Close();
	return 0;
}
