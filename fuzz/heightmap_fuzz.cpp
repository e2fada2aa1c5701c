// The raw heightmap reader on any file: the input's first nine bytes choose the width, height
// (little-endian 32-bit) and sample size, the rest is the file. What loads is folded into the
// terrain's bounds pyramid, normalised, and saved back.
#include "engine/io/filesystem.h"
#include "engine/io/memory_driver.h"
#include "engine/picture/picture.h"
#include "engine/scene/terrain/heightmap.h"
#include "engine/scene/terrain/terrain_bounds_pyramid.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

uint32_t Read32(const uint8_t *data) {
	uint32_t value;
	std::memcpy(&value, data, 4);
	return value;
}

// Near the sizes a file of the input's length can hold, most of the time.
uint32_t SideOf(uint32_t raw) { return raw & 0x80000000u ? raw : raw & 0x1FF; }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	static vx::io::Filesystem filesystem;
	static const bool mounted = (filesystem.Mount(new vx::io::Memory), vx::SetFilesystem(&filesystem), true);
	(void)mounted;
	if (size < 9)
		return 0;
	const uint32_t width = SideOf(Read32(data)), height = SideOf(Read32(data + 4));
	const uint32_t bpp_choices[] = {8, 16, 32, 24, 0, 0xFFFFFFFFu};
	const uint32_t bpp = bpp_choices[data[8] % 6];
	filesystem.FileSave(vx::string("heightmap.raw"), data + 9, size - 9);

	vx::Picture picture;
	if (!vx::core::LoadHeightmap(picture, "heightmap.raw", width, height, bpp))
		return 0;
	if (picture.GetBufferSize() != size - 9)
		__builtin_trap();
	static vx::core::TerrainBoundsPyramid pyramid;
	if (!pyramid.Build(picture))
		__builtin_trap();
	for (uint32_t i = 0; i < vx::core::TerrainBoundsPyramid::level_count; ++i)
		for (const vx::core::TerrainCell &cell : pyramid.GetLevel(i).cells)
			if (cell.min > cell.max)
				__builtin_trap();
	vx::core::NormalizeHeightmap(picture, data[8]);
	vx::core::SaveHeightmap(picture, "saved.raw");
	return 0;
}
