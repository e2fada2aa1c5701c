#include "engine/geometry/geometry.h"

namespace vx::core {

bool Geometry::ComputeBoneMinMax(array<MinMax> &out) const {
	if (VertexSkin.empty() || BoneBindPose.empty())
		return false;
	uint32_t bones = BoneBindPose.count();
	// A fresh block holds zero boxes; a kept one keeps its boxes.
	if (!out.allocate(bones))
		return false;
	array<bool> met;
	if (!met.allocate(bones))
		return false;
	for (bool &m : met)
		m = false;
	// A skin entry without a vertex, and influences of bones that do not exist, are skipped.
	uint32_t vertices = VertexSkin.count() < Vertex.count() ? VertexSkin.count() : Vertex.count();
	for (uint32_t i = 0; i < vertices; ++i) {
		const GeometrySkin &skin = VertexSkin[i];
		for (int j = 0; j < 4; ++j) {
			uint16_t b = skin.GetBone(j);
			if (skin.GetWeight(j) == 0 || b >= bones)
				continue;
			if (!met[b]) {
				met[b] = true;
				out[b] = MinMax(Vertex[i], Vertex[i]);
			} else {
				out[b].Grow(Vertex[i]);
			}
		}
	}
	return true;
}

} // namespace vx::core
