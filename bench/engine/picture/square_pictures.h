#pragma once

// Square RGBA8 pictures of a patterned content at 1x, 10x and 100x the pixels (sides 205, 648 and
// 2048), shared by the resize and blit benchmarks.

#include "engine/picture/picture.h"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace vx::bench {

inline void Sides(benchmark::internal::Benchmark *benchmark) {
	for (int side : {205, 648, 2048})
		benchmark->Arg(side);
}

inline Picture Filled(unsigned side) {
	Picture picture(side, side, Picture::RGBA8);
	for (uint32_t i = 0; i < picture.GetBufferSize(); ++i)
		picture.GetData()[i] = uint8_t(i * 7 + (i >> 12));
	return picture;
}

} // namespace vx::bench
