#pragma once

namespace vx {

// FreeType is loaded when the font engine first calls it, not at the program's start: the
// program defines FreeType's entry points that AGG's font engine calls, each forwarding to the
// library, loaded on the first call. True once it is loaded; when it cannot be loaded the
// failure is logged once ("Failed to load FreeType") and every entry point answers an error, so
// that no font opens. Loading a glyph whose outline reaches past GlyphOutlineLimit fails.
bool LoadFreeType();

} // namespace vx
