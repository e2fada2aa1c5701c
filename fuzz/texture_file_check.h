#pragma once

// The promises of a texture file description, checked against the bytes it was read from: every
// image lies inside them, follows the previous one and has the size its sides and format give.
#include "engine/renderer/texture_file.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace vx::fuzz {

[[noreturn]] inline void Broken(const char *promise) {
	std::fprintf(stderr, "texture file reader broke its promise: %s\n", promise);
	std::abort();
}

inline void CheckTextureFile(const gpu::TextureFile &file, const uint8_t *data, size_t size) {
	if (file.outcome != gpu::TextureFile::Read)
		return;
	if (file.image_count > gpu::TextureFile::max_images || file.level_count > gpu::TextureFile::max_levels)
		Broken("counts within their bounds");
	if (!gpu::TextureFileSidesFit(file.width, file.height, file.depth))
		Broken("sides from 1 to 65535");
	uint64_t end = 0;
	uint32_t sum = 0;
	for (uint32_t i = 0; i < file.image_count; ++i) {
		const gpu::TextureFileImage &image = file.images[i];
		if (image.offset < end || image.offset > size || image.size > size - image.offset)
			Broken("images inside the file, in file order");
		if (image.size != gpu::GetTextureFileImageBytes(file.format, image.width, image.height, image.depth))
			Broken("image sizes that match their sides");
		if (image.level >= file.level_count || image.face >= 6)
			Broken("levels and faces within their counts");
		// Touches the image's bytes, as an upload would.
		for (uint64_t b = 0; b < image.size; b += 61)
			sum += data[image.offset + b];
		if (image.size)
			sum += data[image.offset + image.size - 1];
		end = image.offset + image.size;
	}
	if (sum == 0xFFFFFFFF)
		std::fprintf(stderr, "%u\n", sum);
}

} // namespace vx::fuzz
