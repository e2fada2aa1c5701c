/*
 * Stores rendered glyphs in one table per font signature and renders a glyph the first time it is
 * asked for. A lookup first follows the engine to its current font, then searches that font's
 * table, and on a miss lets the engine prepare the glyph and copies its metrics and coverage into
 * a new record. Records live until their font is dropped or emptied, so previous and last are
 * cleared whenever the current font is selected anew.
 */
#include "engine/picture/glyph_cache.h"

#include <cstring>
#include <new>

namespace vx {

// The glyphs of one font signature in a radix table over the four bytes of the code point; the
// levels are made on demand, so a font that draws Latin text holds one path of four levels.
class GlyphCache::FontGlyphs {
public:
	// The signature is copied because the engine rewrites its own when font or size changes. The
	// root is zeroed because a null entry means "nothing here".
	explicit FontGlyphs(const char *font_signature) : allocator(kBlockSize) {
		const size_t length = std::strlen(font_signature) + 1;
		signature = reinterpret_cast<char *>(allocator.allocate(unsigned(length)));
		std::memcpy(signature, font_signature, length);
		std::memset(root, 0, sizeof(root));
	}

	bool is(const char *font_signature) const { return std::strcmp(signature, font_signature) == 0; }

	// One byte per level, highest first: U+1F600 goes through entries 0x00, 0x01, 0xF6 and 0x00.
	const agg::glyph_cache *find(uint32_t code_point) const {
		const Level *level = &root;
		for (int shift = 24; shift > 0; shift -= 8) {
			level = static_cast<const Level *>((*level)[(code_point >> shift) & 0xFF]);
			if (!level)
				return nullptr;
		}
		return static_cast<const agg::glyph_cache *>((*level)[code_point & 0xFF]);
	}

	// A new record for the code point with room for its data; the caller fills it.
	agg::glyph_cache *add(uint32_t code_point, unsigned data_size) {
		// Meant for a code point that find did not return; adding it twice would replace the
		// record and keep the old one's memory until the font goes.
		Level *level = &root;
		for (int shift = 24; shift > 0; shift -= 8) {
			void *&next = (*level)[(code_point >> shift) & 0xFF];
			if (!next) {
				next = allocator.allocate(sizeof(Level), alignof(Level));
				held_bytes += sizeof(Level);
				std::memset(next, 0, sizeof(Level));
			}
			level = static_cast<Level *>(next);
		}
		auto *glyph =
		    reinterpret_cast<agg::glyph_cache *>(allocator.allocate(sizeof(agg::glyph_cache), alignof(double)));
		glyph->data = data_size ? allocator.allocate(data_size) : nullptr;
		glyph->data_size = data_size;
		held_bytes += sizeof(agg::glyph_cache) + data_size;
		(*level)[code_point & 0xFF] = glyph;
		return glyph;
	}

	// The bytes its glyphs, their coverage and the table hold, which decide whether a reset keeps
	// them.
	size_t held() const { return held_bytes; }

private:
	using Level = void *[256];
	static constexpr unsigned kBlockSize = 16384 - 16;

	// Gives memory back only as a whole, so emptying a font means deleting this object and making
	// a new one.
	agg::block_allocator allocator;
	char *signature;
	size_t held_bytes = 0;
	Level root;
};

// At least one slot, since select_font needs a first entry to drop when the table is full.
GlyphCache::GlyphCache(Engine &engine_, unsigned max_fonts_)
    : engine(engine_), fonts(new FontGlyphs *[max_fonts_ ? max_fonts_ : 1]), max_fonts(max_fonts_ ? max_fonts_ : 1) {}

GlyphCache::~GlyphCache() {
	for (unsigned i = 0; i < font_count; ++i)
		delete fonts[i];
	delete[] fonts;
}

void GlyphCache::select_font(const char *signature, bool reset) {
	for (unsigned i = 0; i < font_count; ++i) {
		if (!fonts[i]->is(signature))
			continue;
		if (reset && fonts[i]->held() > kKeptBytes) {
			// The signature must not point into the object deleted here; callers pass the engine's
			// string.
			delete fonts[i];
			fonts[i] = new FontGlyphs(signature);
		}
		current = fonts[i];
		return;
	}
	// Slots are in order of creation, so the first one goes even if it was used a moment ago.
	if (font_count == max_fonts) {
		delete fonts[0];
		std::memmove(fonts, fonts + 1, (max_fonts - 1) * sizeof(FontGlyphs *));
		--font_count;
	}
	current = fonts[font_count++] = new FontGlyphs(signature);
}

void GlyphCache::synchronize() {
	// The stamp starts at -1, below the engine's counting from 0, so the first lookup always
	// selects a font and sets current.
	if (change_stamp == engine.change_stamp())
		return;
	select_font(engine.font_signature(), false);
	change_stamp = engine.change_stamp();
	previous = last = nullptr;
}

void GlyphCache::reset_cache() {
	if (!has_font) {
		previous = last = nullptr;
		return;
	}
	select_font(engine.font_signature(), true);
	change_stamp = engine.change_stamp();
	previous = last = nullptr;
}

const agg::glyph_cache *GlyphCache::glyph(uint32_t code_point) {
	if (!has_font)
		return nullptr;
	synchronize();
	const agg::glyph_cache *found = current->find(code_point);
	if (!found) {
		// A failure stores nothing and leaves the pair alone, so the next lookup asks the engine
		// again.
		if (!engine.prepare_glyph(code_point))
			return nullptr;
		agg::glyph_cache *made = current->add(code_point, engine.data_size());
		made->glyph_index = engine.glyph_index();
		made->data_type = engine.data_type();
		made->bounds = engine.bounds();
		made->advance_x = engine.advance_x();
		made->advance_y = engine.advance_y();
		if (made->data)
			engine.write_glyph_to(made->data);
		found = made;
	}
	// After lookups of A, B and C the pair is (B, C); cached glyphs shift it just as new ones do.
	previous = last;
	last = found;
	return found;
}

bool GlyphCache::add_kerning(double *x, double *y) {
	return previous && last && engine.add_kerning(previous->glyph_index, last->glyph_index, x, y);
}

void GlyphCache::init_embedded_adaptors(const agg::glyph_cache *glyph, double x, double y) {
	// The adaptor reads the record's bytes in place, so it must not be used after the glyph's font
	// is emptied or dropped.
	if (glyph && glyph->data_type == agg::glyph_data_gray8)
		adaptor.init(glyph->data, glyph->data_size, x, y);
}

} // namespace vx
