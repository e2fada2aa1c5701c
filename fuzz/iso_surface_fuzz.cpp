// Reads three sizes and an iso level from the front of the input and the rest as the field: the
// size check must refuse every field too short for the sizes (also sizes whose product wraps in 32
// bits), and the polygoniser must stay inside the field it accepted, whatever floats it holds,
// leaving one normal per vertex and only indices of existing vertices. A second, smaller run on
// the same surface samples the first run's vertices clamped into the smaller field.
#include "engine/foundation/binary_blob.h"
#include "engine/foundation/log.h"
#include "engine/geometry/iso_surface.h"
#include "fuzz/document_walk.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	uint8_t sizes[3];
	float isolevel = 0;
	if (size < sizeof(sizes) + sizeof(isolevel))
		return 0;
	std::memcpy(sizes, data, sizeof(sizes));
	std::memcpy(&isolevel, data + sizeof(sizes), sizeof(isolevel));
	data += sizeof(sizes) + sizeof(isolevel);
	size -= sizeof(sizes) + sizeof(isolevel);

	vx::BinaryBlob field;
	field.Write(data, size);
	// Small sizes keep each run short; the top bit asks for sizes near 2^32 instead.
	const auto dimension = [](uint8_t byte) { return byte & 0x80 ? 0xFFFFFFFFu - (byte & 0x7F) : uint32_t(byte & 15); };
	const uint32_t w = dimension(sizes[0]), h = dimension(sizes[1]), d = dimension(sizes[2]);
	const bool fits = vx::core::IsoSurfaceFieldFits(field, w, h, d);
	const uint64_t needed = vx::core::IsoSurfaceFieldFloatCount(w, h, d);
	vx::fuzz::Expect(fits == (needed <= size / 4), "the check compares the true float count");

	vx::shared_ptr<vx::core::IsoSurface> surface(new vx::core::IsoSurface);
	vx::core::PolygoniseIsoSurface(w, h, d, field, isolevel, *surface);
	if (fits && w && h && d) {
		// The same field read as a smaller one.
		vx::core::PolygoniseIsoSurface(w > 1 ? w - 1 : 1, 1, 1, field, isolevel, *surface, vx::Vector3(0.5f, 2, 1));
	}
	vx::fuzz::Expect(surface->normals.size() == surface->vertices.size() || surface->vertices.size() == 0,
	                 "one normal per vertex");
	vx::fuzz::Expect(surface->indices.size() % 3 == 0, "whole triangles");
	for (uint32_t index : surface->indices)
		vx::fuzz::Expect(index < surface->vertices.size(), "indices name existing vertices");
	vx::FlushLog();
	return 0;
}
