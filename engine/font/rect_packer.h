#pragma once

#include "engine/foundation/vector.h"
#include "engine/math/rect.h"
#include "engine/math/vector2.h"

#include <cstdint>

namespace vx {

// Places rectangles into one fixed area without overlap, first fit over a guillotine tree of
// horizontal and vertical cuts whose leaves are the placed rectangles. Nothing placed ever moves
// or is freed. Coordinates are inclusive; a request is an extent {w, h}, one less than its size.
template <typename T> class RectPacker {
public:
	static constexpr uint32_t kNone = 0x7FFF;
	// 15-bit child indices with kNone reserved address nodes 0 to 32766.
	static constexpr uint32_t kMaxNodes = 0x7FFF;

	struct Split {
		T position;
		uint32_t axis : 1;     // 1: vertical cut at x = position; 0: horizontal cut at y = position
		uint32_t occupied : 1; // a leaf: the whole region is one placed rectangle
		uint32_t child_a : 15; // low part (up to position)
		uint32_t child_b : 15; // high part (from position + 1)
	};

	RectPacker() { splits.reserve(32); }

	void Reset(const Rect<T> &area) {
		rect = area;
		splits.clear(true);
	}

	bool Pack(const tVector2<T> &extent, Rect<T> &out) {
		if (splits.empty())
			return Place(extent, rect, out) != kNone;
		return Insert(0, extent, rect, out);
	}

	// First fit, part A before part B. The descent into part B is a loop, not a call: chains of
	// high parts grow with every band and row, while a part A holds at most two levels.
	bool Insert(uint32_t n, const tVector2<T> &extent, Rect<T> region, Rect<T> &out) {
		for (;;) {
			// Every cell below a node lies inside its region: a region too small for the request
			// is passed over whole, which leaves the first fit unchanged.
			if (splits[n].occupied || extent.x > region.ex - region.sx || extent.y > region.ey - region.sy)
				return false;
			const T p = splits[n].position;
			const bool vertical = splits[n].axis;
			const Rect<T> a =
			    vertical ? Rect<T>(region.sx, region.sy, p, region.ey) : Rect<T>(region.sx, region.sy, region.ex, p);
			const Rect<T> b = vertical ? Rect<T>(p + 1, region.sy, region.ex, region.ey)
			                           : Rect<T>(region.sx, p + 1, region.ex, region.ey);
			// The node is looked up by index after each call: appending may move the storage.
			if (splits[n].child_a == kNone) {
				const uint32_t r = Place(extent, a, out);
				if (r != kNone) {
					splits[n].child_a = r;
					return true;
				}
			} else if (Insert(splits[n].child_a, extent, a, out)) {
				return true;
			}
			if (splits[n].child_b == kNone) {
				const uint32_t r = Place(extent, b, out);
				if (r == kNone)
					return false;
				splits[n].child_b = r;
				return true;
			}
			n = splits[n].child_b;
			region = b;
		}
	}

	// The first node of the cells that hold the request in a region without nodes, or kNone when
	// it does not fit or the tree has no room for the nodes it needs (nothing is created then).
	uint32_t Place(const tVector2<T> &extent, const Rect<T> &region, Rect<T> &out) {
		if (extent.x > region.ex - region.sx || extent.y > region.ey - region.sy)
			return kNone;
		const bool shorter = region.sy + extent.y < region.ey;
		if (splits.size() + (shorter ? 3u : 2u) > kMaxNodes)
			return kNone;
		uint32_t result;
		if (shorter) {
			const uint32_t c = AddSplit(region.sy + extent.y, 0);
			const uint32_t v = AddSplit(region.sx + extent.x, 1);
			splits[c].child_a = v;
			const uint32_t l = AddLeaf();
			splits[v].child_a = l;
			result = c;
		} else {
			const uint32_t v = AddSplit(region.sx + extent.x, 1);
			const uint32_t l = AddLeaf();
			splits[v].child_a = l;
			result = v;
		}
		out = Rect<T>(region.sx, region.sy, region.sx + extent.x, region.sy + extent.y);
		return result;
	}

	uint32_t AddSplit(T position, uint32_t axis) {
		splits.push_back(Split{position, axis, 0, kNone, kNone});
		return splits.size() - 1;
	}

	uint32_t AddLeaf() {
		splits.push_back(Split{0, 0, 1, kNone, kNone});
		return splits.size() - 1;
	}

	Rect<T> rect;
	vector<Split> splits;
};

} // namespace vx
