#include "engine/mixer/audio_io.h"

#include "engine/foundation/first_instance.h"

namespace vx {

AudioIO::AudioIO() { first_instance<AudioIO>::Claim(this); }

AudioIO *GetAudioIO() { return first_instance<AudioIO>::Get(); }

} // namespace vx
