// Builds navigation meshes from a core geometry and layers made of the input: vertices on a
// coarse grid (or not finite, or far away), polygons of any size with indices that may miss,
// binding runs that may be short, agents of any size; then searches a path on every layer.
#include "engine/geometry/geometry.h"
#include "engine/navigation/navigation_geometry.h"
#include "engine/navigation/navigation_path.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

namespace {

class Input {
public:
	Input(const uint8_t *data, size_t size) : data(data), size(size) {}
	uint8_t Byte() { return at < size ? data[at++] : 0; }
	// Mostly a coordinate in half units within 64 of the origin; now and then one Recast must not
	// see or cannot grid.
	float Coordinate() {
		const uint8_t b = Byte();
		switch (b) {
		case 0xFF: return std::numeric_limits<float>::quiet_NaN();
		case 0xFE: return std::numeric_limits<float>::infinity();
		case 0xFD: return 1e30f;
		default: return (int(b) - 128) * 0.5f;
		}
	}
	float Agent() { return Byte() * 0.05f; }
	bool Empty() const { return at >= size; }

private:
	const uint8_t *data;
	size_t size, at = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	Input in(data, size);
	vx::core::Geometry geometry;
	const uint32_t vertices = in.Byte() % 33, polygons = in.Byte() % 17;
	geometry.AllocateVertex(vertices);
	for (uint32_t i = 0; i < vertices; ++i) {
		const float x = in.Coordinate(), y = in.Coordinate() * 0.25f, z = in.Coordinate();
		geometry.SetVertex(i, x, y, z);
	}
	geometry.AllocatePolygon(polygons);
	for (uint32_t p = 0; p < polygons; ++p)
		geometry.SetPolygon(p, in.Byte() % 9, 0);
	geometry.AllocatePolygonBinding();
	// Indices up to two past the vertices.
	for (uint32_t &index : geometry.PrimitiveBinding)
		index = vertices ? in.Byte() % (vertices + 2) : in.Byte() % 2;
	if (in.Byte() == 0xAA && geometry.PrimitiveBinding.count())
		geometry.PrimitiveBinding.resize(geometry.PrimitiveBinding.count() - 1);

	vx::core::NavigationConfig config;
	const uint32_t layers = in.Byte() % 3;
	for (uint32_t i = 0; i < layers; ++i)
		config.push_back({in.Agent(), in.Agent(), float(in.Byte())});
	auto navigation = vx::core::CreateNavigationGeometry(geometry, config);
	vx::core::NavigationPath path;
	for (uint32_t layer = 0; layer <= navigation->GetLayerCount(); ++layer) {
		const vx::Vector3 from(in.Coordinate(), 0, in.Coordinate()), to(in.Coordinate(), 0, in.Coordinate());
		navigation->FindPath(from, to, path, layer);
	}
	return 0;
}
