#include "engine/mixer/audio_io.h"

#include <atomic>

namespace vx {
namespace {
std::atomic<AudioIO *> process_audio_io{nullptr};
}

AudioIO::AudioIO() {
	AudioIO *none = nullptr;
	process_audio_io.compare_exchange_strong(none, this);
}

AudioIO *GetAudioIO() { return process_audio_io.load(); }

} // namespace vx
