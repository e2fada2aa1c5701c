#include "engine/render_system/render_primitive.h"

#include "engine/math/color.h"

#include <cstring>

namespace vx::render {

void PrimitiveLists::Clear() {
	for (uint32_t pass = 0; pass < RenderPass::PassCount; ++pass) {
		primitives[pass].clear();
		for (CustomPrimitive *item : custom[pass])
			delete item;
		custom[pass].clear();
	}
}

void BuildFrustumPrimitiveLists(IRenderable *const *renderables, uint32_t count, const FrustumPlanes &frustum_planes,
                                const Matrix4 &frustum_view, const FrustumPlanes &camera_planes,
                                const Matrix4 &camera_view, PrimitiveLists &lists, IRenderable::Context context) {
	for (uint32_t i = 0; i < count; ++i) {
		IRenderable *renderable = renderables[i];
		if (renderable && renderable->IsVisible(frustum_planes))
			renderable->GetRenderPrimitives(frustum_planes, frustum_view, camera_planes, camera_view, lists, context);
	}
}

RenderPrimitiveSortRecord *SortRenderPrimitives(uint32_t count, RenderPrimitiveSortRecord *a,
                                                RenderPrimitiveSortRecord *b) {
	constexpr uint32_t digits = 24;
	// Byte d counts from the least significant byte of the last key word.
	const auto digit = [](const RenderPrimitiveSortRecord &r, uint32_t d) {
		return uint32_t(r.key[2 - d / 8] >> (8 * (d % 8))) & 0xFFu;
	};
	static thread_local uint32_t histograms[digits][256];
	std::memset(histograms, 0, sizeof(histograms));
	for (uint32_t i = 0; i < count; ++i)
		for (uint32_t d = 0; d < digits; ++d)
			++histograms[d][digit(a[i], d)];

	RenderPrimitiveSortRecord *source = a, *destination = b;
	for (uint32_t d = 0; d < digits; ++d) {
		uint32_t *h = histograms[d];
		// A byte every record shares leaves the order as it is: the pass is skipped.
		if (count == 0 || h[digit(source[0], d)] == count)
			continue;
		uint32_t sum = 0;
		for (uint32_t bucket = 0; bucket < 256; ++bucket) {
			const uint32_t n = h[bucket];
			h[bucket] = sum;
			sum += n;
		}
		for (uint32_t i = 0; i < count; ++i)
			destination[h[digit(source[i], d)]++] = source[i];
		std::swap(source, destination);
	}
	return source;
}

void WriteInstanceRecord(const RenderPrimitive &primitive, float *record) {
	const float *m = primitive.world.e;
	const float values[16] = {m[0], m[4], m[8], 0, m[1], m[5], m[9], 0, m[2], m[6], m[10], 0, m[3], m[7], m[11], 1};
	std::memcpy(record, values, 16 * sizeof(float));
	const Color picking = Color::FromInteger(primitive.picking_id);
	record[16] = picking.r;
	record[17] = picking.g;
	record[18] = picking.b;
	record[19] = picking.a;
}

} // namespace vx::render
