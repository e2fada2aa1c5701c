// The plug-in library around the "STB" picture codec.
#include "host/plugin_interface.h"
#include "plugins/picture_codec_stb/stb_picture_codec.h"

namespace {

void *Instance() { return static_cast<vx::IPictureCodec *>(new vx::StbPictureCodec); }

} // namespace

VX_PLUGIN_ENTRY_POINTS("PictureCodecSTB", "stb_image", "IPictureCodec", Instance)
