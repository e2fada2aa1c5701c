// The plug-in library around the "SNDFILE" audio codec.
#include "host/plugin_interface.h"
#include "plugins/sound_codec_sndfile/sndfile_audio_codec.h"

namespace {

void *Instance() { return static_cast<vx::IAudioCodec *>(new vx::SndfileAudioCodec); }

} // namespace

VX_PLUGIN_ENTRY_POINTS("SoundCodecSndfile", "libsndfile", "IAudioCodec", Instance)
