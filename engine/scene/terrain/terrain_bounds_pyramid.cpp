#include "engine/scene/terrain/terrain_bounds_pyramid.h"

#include "engine/picture/picture.h"

#include <algorithm>
#include <cmath>

namespace vx::core {

namespace {

constexpr uint32_t base = TerrainBoundsPyramid::base_size;

uint16_t ToScale(uint8_t sample) { return uint16_t(sample * 257u); } // s * 65535 / 255, exactly
uint16_t ToScale(uint16_t sample) { return sample; }
// Floats outside 0 to 1 are held at the ends of the scale (not a number: 0), as the texture that
// draws them is.
uint16_t ToScale(float sample) {
	const float scaled = sample * 65535.f;
	if (!(scaled > 0))
		return 0;
	return scaled >= 65535.f ? uint16_t(65535) : uint16_t(scaled);
}

// The samples [first[i], last[i]) that cell i covers along one side of n samples. A side shorter
// than the cells leaves some cells between two samples: each still takes its nearest sample.
struct CellSpans {
	uint32_t first[base], last[base];
	explicit CellSpans(uint32_t n) {
		for (uint32_t i = 0; i < base; ++i) {
			first[i] = uint32_t(uint64_t(i) * n / base);
			last[i] = std::max(uint32_t(uint64_t(i + 1) * n / base), first[i] + 1);
		}
	}
};

// Reads sample x of a row through a pixel of `channels` values of type T, the first one.
template <class T, uint32_t channels>
void FoldFinest(const uint8_t *data, uint32_t width, uint32_t height, TerrainCell *cells) {
	const CellSpans columns(width), rows(height);
	const size_t row_values = size_t(width) * channels;
	for (uint32_t r = 0; r < base; ++r) {
		TerrainCell *line = cells + size_t(r) * base;
		for (uint32_t c = 0; c < base; ++c)
			line[c] = {65535, 0};
		for (uint32_t z = rows.first[r]; z < rows.last[r]; ++z) {
			const T *samples = reinterpret_cast<const T *>(data) + z * row_values;
			for (uint32_t c = 0; c < base; ++c) {
				uint16_t low = line[c].min, high = line[c].max;
				for (uint32_t x = columns.first[c]; x < columns.last[c]; ++x) {
					const uint16_t v = ToScale(samples[size_t(x) * channels]);
					low = std::min(low, v);
					high = std::max(high, v);
				}
				line[c] = {low, high};
			}
		}
	}
}

using FoldFunction = void (*)(const uint8_t *, uint32_t, uint32_t, TerrainCell *);

FoldFunction FoldFor(int32_t format) {
	switch (format) {
	case Picture::Gray8: return &FoldFinest<uint8_t, 1>;
	case Picture::Gray16: return &FoldFinest<uint16_t, 1>;
	case Picture::GrayF: return &FoldFinest<float, 1>;
	case Picture::RGB8: return &FoldFinest<uint8_t, 3>;
	case Picture::RGBA8: return &FoldFinest<uint8_t, 4>;
	case Picture::RGB16: return &FoldFinest<uint16_t, 3>;
	case Picture::RGBA16: return &FoldFinest<uint16_t, 4>;
	case Picture::RGBF: return &FoldFinest<float, 3>;
	case Picture::RGBAF: return &FoldFinest<float, 4>;
	default: return nullptr;
	}
}

} // namespace

bool TerrainBoundsPyramid::Reads(int32_t picture_format) { return FoldFor(picture_format) != nullptr; }

bool TerrainBoundsPyramid::Build(const Picture &picture) {
	const FoldFunction fold = FoldFor(picture.GetFormat());
	const uint32_t width = picture.GetWidth(), height = picture.GetHeight();
	if (!fold || width == 0 || height == 0 || !picture.GetData() ||
	    uint64_t(width) * height * Picture::GetBytesPerPixel(picture.GetFormat()) > picture.GetBufferSize())
		return false;
	for (uint32_t i = 0; i < level_count; ++i)
		if (!levels[i].cells.allocate((1u << i) * (1u << i))) {
			for (TerrainBoundsLevel &level : levels)
				level.side = 0;
			return false;
		}
	for (uint32_t i = 0; i < level_count; ++i)
		levels[i].side = 1u << i;
	fold(picture.GetData(), width, height, levels[level_count - 1].cells.data());
	for (uint32_t j = level_count - 1; j-- > 0;) {
		const TerrainBoundsLevel &finer = levels[j + 1];
		TerrainBoundsLevel &level = levels[j];
		for (uint32_t r = 0; r < level.side; ++r)
			for (uint32_t c = 0; c < level.side; ++c) {
				const TerrainCell &a = finer.At(2 * r, 2 * c), &b = finer.At(2 * r, 2 * c + 1);
				const TerrainCell &d = finer.At(2 * r + 1, 2 * c), &e = finer.At(2 * r + 1, 2 * c + 1);
				level.cells[r * level.side + c] = {std::min({a.min, b.min, d.min, e.min}),
				                                   std::max({a.max, b.max, d.max, e.max})};
			}
	}
	return true;
}

} // namespace vx::core
