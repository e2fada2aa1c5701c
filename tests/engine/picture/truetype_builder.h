#pragma once

// Small TrueType fonts made in memory for the font tests: each glyph one closed contour of
// on-curve points in font units, mapped from one code point, with its advance; glyph 0 is an
// empty missing glyph. The tables are the few FreeType needs to open a face and load outlines.

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace vx::test {

struct TrueTypeGlyph {
	uint16_t code_point;
	std::vector<std::pair<int16_t, int16_t>> points;
	uint16_t advance;
};

namespace truetype_detail {

struct Bytes {
	std::string data;
	void U16(uint32_t v) {
		data += char(v >> 8 & 0xFF);
		data += char(v & 0xFF);
	}
	void U32(uint32_t v) {
		U16(v >> 16);
		U16(v & 0xFFFF);
	}
	void Pad() {
		while (data.size() % 4)
			data += '\0';
	}
};

inline uint32_t Tag(const char *tag) {
	return uint32_t(uint8_t(tag[0])) << 24 | uint32_t(uint8_t(tag[1])) << 16 | uint32_t(uint8_t(tag[2])) << 8 |
	       uint8_t(tag[3]);
}

// The search fields of a binary-searchable array of count entries of the given size.
inline void SearchFields(Bytes &out, unsigned count, unsigned entry_size) {
	unsigned power = 1, log = 0;
	while (power * 2 <= count) {
		power *= 2;
		++log;
	}
	out.U16(power * entry_size);
	out.U16(log);
	out.U16(count * entry_size - power * entry_size);
}

} // namespace truetype_detail

inline std::string TrueTypeFont(uint16_t units_per_em, const std::vector<TrueTypeGlyph> &glyphs) {
	using truetype_detail::Bytes;
	const unsigned glyph_count = unsigned(glyphs.size()) + 1;
	int x_min = 0, y_min = 0, x_max = 0, y_max = 0;
	unsigned max_points = 0, max_advance = 0;

	Bytes glyf, loca, hmtx;
	// Glyph 0 starts and ends at 0; each glyph's end is the next one's start.
	loca.U32(0);
	loca.U32(0);
	hmtx.U16(0);
	hmtx.U16(0);
	for (const TrueTypeGlyph &glyph : glyphs) {
		max_advance = std::max<unsigned>(max_advance, glyph.advance);
		int gx_min = 0, gy_min = 0, gx_max = 0, gy_max = 0;
		if (!glyph.points.empty()) {
			gx_min = gx_max = glyph.points[0].first;
			gy_min = gy_max = glyph.points[0].second;
			for (const auto &[x, y] : glyph.points) {
				gx_min = std::min<int>(gx_min, x);
				gx_max = std::max<int>(gx_max, x);
				gy_min = std::min<int>(gy_min, y);
				gy_max = std::max<int>(gy_max, y);
			}
			x_min = std::min(x_min, gx_min);
			y_min = std::min(y_min, gy_min);
			x_max = std::max(x_max, gx_max);
			y_max = std::max(y_max, gy_max);
			max_points = std::max<unsigned>(max_points, unsigned(glyph.points.size()));
			glyf.U16(1);
			glyf.U16(uint16_t(gx_min));
			glyf.U16(uint16_t(gy_min));
			glyf.U16(uint16_t(gx_max));
			glyf.U16(uint16_t(gy_max));
			glyf.U16(unsigned(glyph.points.size()) - 1);
			glyf.U16(0); // no instructions
			for (size_t i = 0; i < glyph.points.size(); ++i)
				glyf.data += char(1); // on the curve, both coordinates as 16-bit deltas
			int previous = 0;
			for (const auto &point : glyph.points) {
				glyf.U16(uint16_t(point.first - previous));
				previous = point.first;
			}
			previous = 0;
			for (const auto &point : glyph.points) {
				glyf.U16(uint16_t(point.second - previous));
				previous = point.second;
			}
			glyf.Pad();
		}
		loca.U32(uint32_t(glyf.data.size()));
		hmtx.U16(glyph.advance);
		hmtx.U16(uint16_t(gx_min));
	}

	Bytes head;
	head.U32(0x00010000);
	head.U32(0x00010000);
	head.U32(0); // checksum adjustment
	head.U32(0x5F0F3CF5);
	head.U16(3); // baseline at y = 0, left side bearing at x = 0
	head.U16(units_per_em);
	head.U32(0);
	head.U32(0);
	head.U32(0);
	head.U32(0);
	head.U16(uint16_t(x_min));
	head.U16(uint16_t(y_min));
	head.U16(uint16_t(x_max));
	head.U16(uint16_t(y_max));
	head.U16(0);
	head.U16(8);
	head.U16(2);
	head.U16(1); // long offsets in loca
	head.U16(0);

	Bytes hhea;
	hhea.U32(0x00010000);
	hhea.U16(units_per_em * 4 / 5);
	hhea.U16(uint16_t(-int(units_per_em / 5)));
	hhea.U16(0);
	hhea.U16(max_advance);
	hhea.U16(uint16_t(x_min));
	hhea.U16(0);
	hhea.U16(uint16_t(x_max));
	hhea.U16(1);
	for (int i = 0; i < 7; ++i)
		hhea.U16(0);
	hhea.U16(glyph_count);

	Bytes maxp;
	maxp.U32(0x00010000);
	maxp.U16(glyph_count);
	maxp.U16(max_points);
	maxp.U16(1);
	maxp.U16(0);
	maxp.U16(0);
	maxp.U16(2);
	for (int i = 0; i < 8; ++i)
		maxp.U16(0);

	// A format 4 map with one segment per code point, in code point order, and the closing one.
	std::vector<std::pair<uint16_t, uint16_t>> mapped;
	for (size_t i = 0; i < glyphs.size(); ++i)
		mapped.emplace_back(glyphs[i].code_point, uint16_t(i + 1));
	std::sort(mapped.begin(), mapped.end());
	mapped.emplace_back(0xFFFF, 0);
	const unsigned segments = unsigned(mapped.size());
	Bytes cmap;
	cmap.U16(0);
	cmap.U16(1);
	cmap.U16(3);
	cmap.U16(1);
	cmap.U32(12);
	cmap.U16(4);
	cmap.U16(16 + 8 * segments);
	cmap.U16(0);
	cmap.U16(segments * 2);
	truetype_detail::SearchFields(cmap, segments, 2);
	for (const auto &entry : mapped)
		cmap.U16(entry.first);
	cmap.U16(0);
	for (const auto &entry : mapped)
		cmap.U16(entry.first);
	for (const auto &entry : mapped)
		cmap.U16(entry.first == 0xFFFF ? 1 : uint16_t(entry.second - entry.first));
	for (size_t i = 0; i < mapped.size(); ++i)
		cmap.U16(0);

	Bytes name;
	name.U16(0);
	name.U16(0);
	name.U16(6);

	Bytes post;
	post.U32(0x00030000);
	for (int i = 0; i < 7; ++i)
		post.U32(0);

	const std::pair<const char *, const Bytes *> tables[] = {
	    {"cmap", &cmap}, {"glyf", &glyf}, {"head", &head}, {"hhea", &hhea}, {"hmtx", &hmtx},
	    {"loca", &loca}, {"maxp", &maxp}, {"name", &name}, {"post", &post},
	};
	const unsigned table_count = sizeof(tables) / sizeof(tables[0]);
	Bytes font;
	font.U32(0x00010000);
	font.U16(table_count);
	truetype_detail::SearchFields(font, table_count, 16);
	uint32_t offset = 12 + 16 * table_count;
	for (const auto &[tag, table] : tables) {
		font.U32(truetype_detail::Tag(tag));
		font.U32(0); // FreeType does not check sums
		font.U32(offset);
		font.U32(uint32_t(table->data.size()));
		offset += uint32_t((table->data.size() + 3) / 4 * 4);
	}
	for (const auto &entry : tables) {
		font.data += entry.second->data;
		font.Pad();
	}
	return font.data;
}

} // namespace vx::test
