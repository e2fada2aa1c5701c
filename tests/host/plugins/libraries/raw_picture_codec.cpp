// The test picture codec "RAW": a 16-byte header ("RAWP", width, height and format as 32-bit
// little-endian values) and then the rows exactly as the picture holds them, so that every pixel
// format goes to the file and back byte for byte.
#include "engine/io/handle.h"
#include "engine/picture/picture_codec.h"
#include "host/plugin_interface.h"

#include <cstring>

namespace {

constexpr char kMagic[4] = {'R', 'A', 'W', 'P'};

class RawPictureCodec : public vx::IPictureCodec {
public:
	// Fails at the first short read or wrong value. The picture is allocated only after the magic,
	// the size and the format have been read, so a false from the row loop leaves it allocated and
	// partly filled.
	bool Load(vx::io::Handle &file, vx::IPicture &picture) override {
		char magic[4] = {};
		if (file.Read(magic, 4) != 4 || std::memcmp(magic, kMagic, 4) != 0)
			return false;
		uint32_t header[3] = {};
		if (file.Read(header, sizeof(header)) != sizeof(header))
			return false;
		// Save stores the format as unsigned; going back through int32_t restores its sign before
		// the validity check.
		const auto format = vx::Picture::Format(int32_t(header[2]));
		if (!vx::Picture::IsValidFormat(format) || !picture.AllocAs(header[0], header[1], format))
			return false;
		auto *rows = static_cast<uint8_t *>(picture.GetData());
		// Whole strides are copied, padding included. With a stride of 20 bytes and 3 rows the
		// file has 16 + 60 = 76 bytes.
		for (uint32_t y = 0; y < picture.GetHeight(); ++y)
			if (file.Read(rows + y * picture.GetStride(), picture.GetStride()) != picture.GetStride())
				return false;
		return true;
	}
	// The unnamed last argument, the codec's parameters, has no effect on what is written.
	bool Save(vx::io::Handle &file, vx::IPicture &picture, const char *) override {
		const uint32_t header[3] = {picture.GetWidth(), picture.GetHeight(), uint32_t(picture.GetFormat())};
		if (file.Write(kMagic, 4) != 4 || file.Write(header, sizeof(header)) != sizeof(header))
			return false;
		const auto *rows = static_cast<const uint8_t *>(picture.GetData());
		for (uint32_t y = 0; y < picture.GetHeight(); ++y)
			if (file.Write(rows + y * picture.GetStride(), picture.GetStride()) != picture.GetStride())
				return false;
		return true;
	}
	const char *GetName() const override { return "RAW"; }
	const char *GetSupportedExt() const override { return "raw"; }
};

// The cast to the interface comes first because the pointer travels as void*, and the receiver can
// only turn it back into the interface type.
void *Instance() { return static_cast<vx::IPictureCodec *>(new RawPictureCodec); }

} // namespace

extern "C" vx::PluginDescription PluginGetDescription() {
	vx::PluginDescription description = {};
	description.api_version = vx::plugin_api_version;
	description.name = "PictureCodecRAW";
	description.version = "1.0";
	description.comment = "test";
	description.interface_name = "IPictureCodec";
	description.flags = vx::plugin_flag_compatible_build;
	description.instance = Instance;
	return description;
}

// Zero lets the registration go on; this codec asks the host for no service.
extern "C" int32_t PluginLoad(vx::HostServiceQuery) { return 0; }

extern "C" void PluginUnload() {}
