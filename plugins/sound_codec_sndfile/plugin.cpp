// The plug-in library around the "SNDFILE" audio codec.
#include "host/plugin_interface.h"
#include "plugins/sound_codec_sndfile/sndfile_audio_codec.h"

namespace {

void *Instance() { return static_cast<vx::IAudioCodec *>(new vx::SndfileAudioCodec); }

} // namespace

extern "C" __attribute__((visibility("default"))) vx::PluginDescription PluginGetDescription() {
	vx::PluginDescription description = {};
	description.api_version = vx::plugin_api_version;
	description.name = "SoundCodecSndfile";
	description.version = "1.0";
	description.comment = "libsndfile";
	description.interface_name = "IAudioCodec";
	description.flags = vx::plugin_flag_compatible_build;
	description.instance = Instance;
	return description;
}

extern "C" __attribute__((visibility("default"))) int32_t PluginLoad(vx::HostServiceQuery) { return 0; }

extern "C" __attribute__((visibility("default"))) void PluginUnload() {}
