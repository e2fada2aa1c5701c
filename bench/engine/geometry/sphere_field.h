#pragma once

// The field of a sphere for marching cubes: n cells a side (n + 2 samples), positive inside a
// radius of 0.4 n + 0.3 around the centre.

#include "engine/foundation/binary_blob.h"

#include <cmath>
#include <cstdint>

namespace bench {

inline vx::BinaryBlob SphereField(uint32_t n) {
	vx::BinaryBlob blob;
	const float c = float(n) / 2, radius = 0.4f * float(n) + 0.3f;
	for (uint32_t y = 0; y < n + 2; ++y)
		for (uint32_t z = 0; z < n + 2; ++z)
			for (uint32_t x = 0; x < n + 2; ++x)
				blob.WriteFloat(radius - std::sqrt((x - c) * (x - c) + (y - c) * (y - c) + (z - c) * (z - c)));
	return blob;
}

} // namespace bench
