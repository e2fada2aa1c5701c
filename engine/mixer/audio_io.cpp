#include "engine/mixer/audio_io.h"

#include <atomic>

namespace vx {

namespace {
std::atomic<AudioIO *> process_audio_io{nullptr};
}

AudioIO *GetAudioIO() { return process_audio_io.load(); }
void SetAudioIO(AudioIO *object) { process_audio_io.store(object); }

} // namespace vx
