/*
 * Collects quads per texture and turns them into indexed triangle draws. AddQuad fills the
 * entries, and DrawRasterFontBatch later walks them in order, takes indices from GetQuadIndices
 * and ends with Clear. Emptied entries wait in the spare list, where AddQuad looks before it makes
 * a new one.
 */
#include "engine/font/raster_font_batch.h"

#include <algorithm>

namespace vx::render {

void RasterFontBatch::AddQuad(const Vector3 positions[4], const tVector2<float> uvs[4], const Color colors[4],
                              gpu::Texture *texture) {
	auto entry =
	    std::find_if(entries.begin(), entries.end(), [texture](const Entry &e) { return e.texture.get() == texture; });
	if (entry == entries.end()) {
		if (!spare.empty()) {
			entry = entries.insert(entries.end(), std::move(spare.back()));
			spare.pop_back();
		} else {
			entry = entries.emplace(entries.end());
			entry->positions.reserve(256);
			entry->uvs.reserve(256);
			entry->colors.reserve(256);
		}
		entry->texture = texture;
	}
	for (int i = 0; i < 4; ++i) {
		entry->positions.push_back(positions[i]);
		entry->uvs.push_back(uvs[i]);
		entry->colors.push_back(colors[i]);
	}
}

const std::vector<uint16_t> &RasterFontBatch::GetQuadIndices(uint32_t n) {
	// Capped because the last quad, 16383, already ends at vertex 4 * 16383 + 3 = 65535, the
	// 16-bit maximum.
	n = std::min(n, kMaxQuadsPerDraw);
	const uint32_t k = uint32_t(quad_indices.size() / 6);
	if (k >= n)
		return quad_indices;
	// Drops an incomplete last quad so that the new ones start on a multiple of six: 8 indices
	// give k = 1 and are cut to 6. Quad 1 then adds 4, 5, 6, 4, 6, 7.
	quad_indices.resize(size_t(k) * 6);
	quad_indices.reserve(size_t(n) * 6);
	for (uint32_t q = k; q < n; ++q)
		for (uint32_t corner : {0u, 1u, 2u, 0u, 2u, 3u})
			quad_indices.push_back(uint16_t(4 * q + corner));
	return quad_indices;
}

void RasterFontBatch::Clear(bool release_storage) {
	if (release_storage) {
		entries.clear();
		entries.shrink_to_fit();
		spare.clear();
		spare.shrink_to_fit();
		return;
	}
	for (Entry &entry : entries) {
		// A parked entry must not keep its page texture alive.
		entry.texture.reset();
		entry.positions.clear(false);
		entry.uvs.clear(false);
		entry.colors.clear(false);
		spare.push_back(std::move(entry));
	}
	entries.clear();
}

void DrawRasterFontBatch(RasterFontHost &host) {
	RasterFontBatch &batch = host.GetRasterFontBatch();
	for (RasterFontBatch::Entry &entry : batch.entries) {
		const uint32_t quads = entry.positions.size() / 4;
		// Quads past what 16-bit indices address go in further draws over later vertices.
		for (uint32_t first = 0; first < quads; first += RasterFontBatch::kMaxQuadsPerDraw) {
			const uint32_t n = std::min(quads - first, RasterFontBatch::kMaxQuadsPerDraw);
			const std::vector<uint16_t> &indices = batch.GetQuadIndices(n);
			// Indices restart at 0 in each draw, so the vertex pointers advance instead: 20000
			// quads go as 16384, then 3616 from vertex 65536.
			const uint32_t vertex = first * 4;
			host.DrawTriangleAuto(2 * n, entry.positions.data() + vertex, entry.colors.data() + vertex,
			                      entry.uvs.data() + vertex, entry.texture.get(), indices.data(), 4 * n);
		}
	}
	// The memory stays for the next frame's text.
	batch.Clear(false);
}

} // namespace vx::render
