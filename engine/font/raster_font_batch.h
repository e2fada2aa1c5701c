#pragma once

#include "engine/foundation/shared_object.h"
#include "engine/foundation/vector.h"
#include "engine/math/color.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/renderer/renderer.h"
#include "engine/picture/font_engine.h"

#include <cstdint>
#include <vector>

namespace vx::render {

// Raster-font quads waiting to be drawn, grouped by page texture in order of first use, with one
// 16-bit quad index list shared by every group and every draw.
class RasterFontBatch {
public:
	// 16-bit indices address 65536 vertices: one draw holds at most this many quads.
	static constexpr uint32_t kMaxQuadsPerDraw = 16384;

	struct Entry {
		shared_ptr<gpu::Texture> texture;
		vector<Vector3> positions;
		vector<tVector2<float>> uvs;
		vector<Color> colors;
	};

	// Appends one quad (corners in order, two triangles 0-1-2 and 0-2-3) to the entry of the
	// texture, compared by identity, making the entry when the texture has none.
	void AddQuad(const Vector3 positions[4], const tVector2<float> uvs[4], const Color colors[4],
	             gpu::Texture *texture);
	// The shared index list, grown to hold at least the six indices of each of n quads (n is at
	// most kMaxQuadsPerDraw).
	const std::vector<uint16_t> &GetQuadIndices(uint32_t n);

	void Reserve(uint32_t n) { entries.reserve(n); }
	// Empties the batch and releases every entry's texture; the index list stays. Without
	// release_storage the entries' vectors keep their memory for the next entries, so that a
	// batch filled the same way every frame stops allocating.
	void Clear(bool release_storage);

	std::vector<Entry> entries;
	std::vector<uint16_t> quad_indices;

private:
	// Emptied entries, without texture, whose vectors keep their capacity.
	std::vector<Entry> spare;
};

// What raster fonts and their batch need of the render system: the font engine it shares
// between its raster fonts, its renderer, its batch and its immediate triangle draw.
class RasterFontHost {
public:
	virtual ~RasterFontHost() = default;
	virtual FontEngine &GetFontEngine() = 0;
	// Null while the host has no renderer: nothing is then rasterised into pages.
	virtual gpu::Renderer *GetRenderer() const = 0;
	virtual RasterFontBatch &GetRasterFontBatch() = 0;
	// Draws indexed triangles with the core shader chosen by the presence of texture and colours.
	virtual void DrawTriangleAuto(uint32_t triangle_count, const Vector3 *positions, const Color *colors,
	                              const tVector2<float> *uvs, gpu::Texture *texture, const uint16_t *indices,
	                              uint32_t vertex_count) = 0;
};

// Draws each entry of the host's batch, at most kMaxQuadsPerDraw quads per draw, and empties
// the batch.
void DrawRasterFontBatch(RasterFontHost &host);

} // namespace vx::render
