// The plug-in library around the "STB" picture codec.
#include "host/plugin_interface.h"
#include "plugins/picture_codec_stb/stb_picture_codec.h"

namespace {

void *Instance() { return static_cast<vx::IPictureCodec *>(new vx::StbPictureCodec); }

} // namespace

extern "C" __attribute__((visibility("default"))) vx::PluginDescription PluginGetDescription() {
	vx::PluginDescription description = {};
	description.api_version = vx::plugin_api_version;
	description.name = "PictureCodecSTB";
	description.version = "1.0";
	description.comment = "stb_image";
	description.interface_name = "IPictureCodec";
	description.flags = vx::plugin_flag_compatible_build;
	description.instance = Instance;
	return description;
}

extern "C" __attribute__((visibility("default"))) int32_t PluginLoad(vx::HostServiceQuery) { return 0; }

extern "C" __attribute__((visibility("default"))) void PluginUnload() {}
