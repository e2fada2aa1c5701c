#include "engine/render_system/render_primitive.h"

#include "engine/math/color.h"

#include <algorithm>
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

void BuildFrustumPrimitiveLists(const shared_array_list<IRenderable *> &renderables,
                                const FrustumPlanes &frustum_planes, const Matrix4 &frustum_view,
                                const FrustumPlanes &camera_planes, const Matrix4 &camera_view, PrimitiveLists &lists,
                                IRenderable::Context context) {
	for (IRenderable *renderable : renderables)
		if (renderable && renderable->IsVisible(frustum_planes))
			renderable->GetRenderPrimitives(frustum_planes, frustum_view, camera_planes, camera_view, lists, context);
}

namespace {

bool KeyLess(const RenderPrimitiveSortRecord &x, const RenderPrimitiveSortRecord &y) {
	if (x.key[0] != y.key[0])
		return x.key[0] < y.key[0];
	if (x.key[1] != y.key[1])
		return x.key[1] < y.key[1];
	return x.key[2] < y.key[2];
}

constexpr uint32_t merge_sort_limit = 4096;

// Stable insertion sort of runs of 16, then merges of doubling width between a and b.
RenderPrimitiveSortRecord *MergeSort(uint32_t count, RenderPrimitiveSortRecord *a, RenderPrimitiveSortRecord *b) {
	constexpr uint32_t run = 8;
	for (uint32_t begin = 0; begin < count; begin += run) {
		const uint32_t end = std::min(begin + run, count);
		for (uint32_t i = begin + 1; i < end; ++i) {
			const RenderPrimitiveSortRecord record = a[i];
			uint32_t j = i;
			for (; j > begin && KeyLess(record, a[j - 1]); --j)
				a[j] = a[j - 1];
			a[j] = record;
		}
	}
	RenderPrimitiveSortRecord *source = a, *destination = b;
	for (uint32_t width = run; width < count; width *= 2) {
		for (uint32_t begin = 0; begin < count; begin += 2 * width) {
			const uint32_t middle = std::min(begin + width, count), end = std::min(begin + 2 * width, count);
			uint32_t i = begin, j = middle, o = begin;
			// Taking from the left run on ties keeps equal keys in input order.
			while (i < middle && j < end)
				destination[o++] = KeyLess(source[j], source[i]) ? source[j++] : source[i++];
			while (i < middle)
				destination[o++] = source[i++];
			while (j < end)
				destination[o++] = source[j++];
		}
		std::swap(source, destination);
	}
	return source;
}

} // namespace

RenderPrimitiveSortRecord *SortRenderPrimitives(uint32_t count, RenderPrimitiveSortRecord *a,
                                                RenderPrimitiveSortRecord *b) {
	// Records already in order are where a stable sort would leave them: a scene handed out
	// nearest first, or a light's share of a sorted list, costs one look at each pair. Unordered
	// records usually stop the look within the first few.
	uint32_t ordered = 1;
	while (ordered < count && !KeyLess(a[ordered], a[ordered - 1]))
		++ordered;
	if (ordered >= count)
		return a;
	// A short list is cheaper to merge than to count into histograms, whose fixed cost only pays
	// off from a few thousand records on.
	if (count < merge_sort_limit)
		return MergeSort(count, a, b);

	// Byte d counts from the least significant byte of the last key word.
	const auto digit = [](const RenderPrimitiveSortRecord &r, uint32_t d) {
		return uint32_t(r.key[2 - d / 8] >> (8 * (d % 8))) & 0xFFu;
	};
	// Only the bytes in which some record differs from the first take a pass: keys made of depths and
	// addresses share most of their bytes, and a byte every record shares leaves the order as it is.
	uint64_t differing[3] = {0, 0, 0};
	for (uint32_t i = 1; i < count; ++i)
		for (uint32_t w = 0; w < 3; ++w)
			differing[w] |= a[i].key[w] ^ a[0].key[w];
	constexpr uint32_t digits = 24;
	uint32_t passes[digits];
	uint32_t pass_count = 0;
	for (uint32_t d = 0; d < digits; ++d)
		if ((differing[2 - d / 8] >> (8 * (d % 8))) & 0xFFu)
			passes[pass_count++] = d;

	// On the stack, not thread-local: a thread-local array is cleared for every thread the process
	// starts (and for the main thread at exec), which pays 24 KiB of page faults per thread whether
	// or not it ever sorts.
	uint32_t histograms[digits][256];
	std::memset(histograms, 0, pass_count * sizeof(histograms[0]));
	for (uint32_t i = 0; i < count; ++i)
		for (uint32_t p = 0; p < pass_count; ++p)
			++histograms[p][digit(a[i], passes[p])];

	RenderPrimitiveSortRecord *source = a, *destination = b;
	for (uint32_t p = 0; p < pass_count; ++p) {
		uint32_t *h = histograms[p];
		uint32_t sum = 0;
		for (uint32_t bucket = 0; bucket < 256; ++bucket) {
			const uint32_t n = h[bucket];
			h[bucket] = sum;
			sum += n;
		}
		const uint32_t d = passes[p];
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
