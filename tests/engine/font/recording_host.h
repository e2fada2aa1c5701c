/*
 * Text code draws through this host as it would through a real one, but each triangle draw is
 * appended to draws in call order. The arrays are copied, so a test can still inspect them after
 * the caller's buffers are gone.
 */
#pragma once

// A raster-font host over a given renderer that records the triangle draws it is asked for.

#include "engine/font/raster_font_batch.h"
#include "engine/picture/font_engine.h"
#include "engine/renderer/renderer.h"

#include <cstdint>
#include <vector>

namespace vx::test {

struct RecordedDraw {
	uint32_t triangles, vertices;
	gpu::Texture *texture;
	std::vector<Vector3> positions;
	std::vector<tVector2<float>> uvs;
	std::vector<Color> colors;
	std::vector<uint16_t> indices;
};

class RecordingHost : public render::RasterFontHost {
public:
	explicit RecordingHost(gpu::Renderer &renderer) : renderer(renderer) {}

	FontEngine &GetFontEngine() override { return font; }
	gpu::Renderer *GetRenderer() const override { return &renderer; }
	render::RasterFontBatch &GetRasterFontBatch() override { return batch; }
	void DrawTriangleAuto(uint32_t triangles, const Vector3 *positions, const Color *colors, const tVector2<float> *uvs,
	                      gpu::Texture *texture, const uint16_t *indices, uint32_t vertices) override {
		// The braces fill RecordedDraw in member order, with uvs before colors although the
		// parameters come the other way round. The vertex arrays must each hold vertices elements
		// and indices three per triangle: 2 triangles read 6 indices.
		draws.push_back({triangles,
		                 vertices,
		                 texture,
		                 {positions, positions + vertices},
		                 {uvs, uvs + vertices},
		                 {colors, colors + vertices},
		                 {indices, indices + 3 * triangles}});
	}

	FontEngine font;
	gpu::Renderer &renderer;
	render::RasterFontBatch batch;
	std::vector<RecordedDraw> draws;
};

} // namespace vx::test
