// Reads the input as a DDS texture file held in memory, and checks that whatever the reader
// describes lies inside the input.
#include "engine/renderer/texture_file_dds.h"

#include "fuzz/texture_file_check.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	vx::fuzz::CheckTextureFile(vx::gpu::ReadDdsFile(data, size), data, size);
	return 0;
}
