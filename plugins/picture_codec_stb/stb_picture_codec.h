#pragma once

#include "engine/picture/picture_codec.h"

#include <cstdint>

namespace vx {

// The codec named "STB": loads PNG, JPEG, BMP, TGA, GIF (first frame), PSD, HDR, PIC and PNM with
// stb_image; saves PNG, BMP, TGA, JPEG and HDR with stb_image_write, chosen by the parameter text
// ("format: tga", "format: jpg, quality: 85"; PNG by default, HDR for float pictures). Keeps no
// state and changes none of stb's global settings, so any number of threads may use it at once.
class StbPictureCodec : public IPictureCodec {
public:
	// Larger files, and images whose decoded pixels would take more bytes, are refused before
	// decoding: a small damaged file must not make the loader claim gigabytes. Saving refuses
	// pictures whose 8-bit (or, for HDR, float) channels would take more than that.
	static constexpr uint64_t max_file_bytes = uint64_t(512) << 20;
	static constexpr uint64_t max_decoded_bytes = uint64_t(512) << 20;

	bool Load(io::Handle &file, IPicture &picture) override;
	bool Save(io::Handle &file, IPicture &picture, const char *parameters) override;
	const char *GetName() const override { return "STB"; }
	const char *GetDescription() const override { return "stb_image and stb_image_write"; }
	const char *GetSupportedExt() const override { return "png,jpg,jpeg,bmp,tga,gif,psd,hdr,pic,pnm,ppm,pgm"; }
};

} // namespace vx
