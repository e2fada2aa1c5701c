#pragma once

// One process-wide xorshf96 generator starting from its published words and never reseeded,
// so a run that draws in the same order gets the same numbers.

#include <cstdint>

namespace vx::math {

// Next number in [a, b) with 65536 steps (only the low 16 bits of a draw are used).
float FRand(float a, float b);

// Next integer in [0, n); 0 for n = 0, without drawing.
uint32_t Rand(uint32_t n);

} // namespace vx::math
