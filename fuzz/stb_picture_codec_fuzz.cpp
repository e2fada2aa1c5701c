// Loads the input as a picture file through the registry and the "STB" codec, as a script loading
// an outside file does, then saves what was read in each output format. A load must either fail or
// give a picture of the size and format the codec promises.
#include "engine/foundation/shared_object.h"
#include "engine/io/filesystem.h"
#include "engine/io/memory_driver.h"
#include "engine/picture/picture_io.h"
#include "plugins/picture_codec_stb/stb_picture_codec.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void Broken(const char *promise) {
	std::fprintf(stderr, "STB codec broke its promise: %s\n", promise);
	std::abort();
}

struct Registry {
	Registry() : memory(new vx::io::Memory), codec(new vx::StbPictureCodec) {
		filesystem.Mount(memory.get());
		vx::SetFilesystem(&filesystem);
		io.AddCodec(codec.get());
	}

	vx::io::Filesystem filesystem;
	vx::shared_ptr<vx::io::Memory> memory;
	vx::shared_ptr<vx::StbPictureCodec> codec;
	vx::PictureIO io;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	static Registry registry;
	registry.filesystem.FileSave(vx::string("input"), data, size);
	vx::Picture picture;
	if (!registry.io.Load(picture, "input", "STB"))
		return 0;
	if (!picture.GetData() || !picture.GetWidth() || !picture.GetHeight())
		Broken("a loaded picture has pixels");
	const uint64_t bytes = uint64_t(picture.GetStride()) * picture.GetHeight();
	if (bytes > vx::StbPictureCodec::max_decoded_bytes)
		Broken("decoded pictures stay within the size limit");
	// Saving small pictures only: the encoders' speed is not what this target looks at.
	if (bytes <= 64 * 1024)
		for (const char *parameters : {"format: png", "format: bmp", "format: tga", "format: jpg", "format: hdr"})
			registry.io.Save(picture, "output", "STB", parameters);
	return 0;
}
