// Build-time maker of the core archive's noise texture: a 128 x 128 uncompressed 24-bit TGA whose
// red channel holds noise from a fixed linear congruential sequence (green and blue are 0), so
// that every build writes the same bytes.
#include <cstdint>
#include <cstdio>
#include <vector>

int main(int argc, char **argv) {
	if (argc != 2) {
		std::fprintf(stderr, "usage: noise_texture OUTPUT.tga\n");
		return 2;
	}
	constexpr int side = 128;
	// Uncompressed true colour, no identification or colour map, the first row at the bottom.
	std::vector<uint8_t> bytes = {0, 0, 2, 0,           0,         0,           0,         0,  0,
	                              0, 0, 0, side & 0xFF, side >> 8, side & 0xFF, side >> 8, 24, 0};
	uint32_t state = 12345;
	for (int i = 0; i < side * side; ++i) {
		state = state * 1664525u + 1013904223u;
		// Blue, green, red; the high bits of the sequence are the random ones.
		bytes.push_back(0);
		bytes.push_back(0);
		bytes.push_back(uint8_t(state >> 24));
	}
	FILE *file = std::fopen(argv[1], "wb");
	if (!file) {
		std::fprintf(stderr, "noise_texture: cannot create '%s'\n", argv[1]);
		return 1;
	}
	const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
	if (std::fclose(file) != 0 || !written) {
		std::fprintf(stderr, "noise_texture: cannot write '%s'\n", argv[1]);
		return 1;
	}
	return 0;
}
