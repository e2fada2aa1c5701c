-- The Lua classes FontEngine and GlyphInfo: fonts, glyph metrics, kerning, text rectangles, the
-- record's views, and the errors wrong arguments raise.
local check = require("support.assertions")
vx.MountInternalCoreResources()

local font = vx.FontEngine()
check.equal(font:SetFont("@core/fonts/default.ttf"), true)
check.equal(font:SetFont("@core/fonts/default.ttf", true), true)
check.equal(font:SetFont("no such font.ttf"), false)
font:SetSize(16)

-- Glyph metrics: fractions of code points are truncated.
local a = font:GetGlyphInfo(65)
check.equal(a.advance.x > 0, true, "A advances")
local truncated = font:GetGlyphInfo(65.7)
check.equal({ truncated.rect.sx, truncated.rect.ex, truncated.advance.x }, { a.rect.sx, a.rect.ex, a.advance.x })

-- Kerning: numeric strings take the code-point form; other texts their first character.
local function kerning(...) return { font:GetKerning(...) } end
check.equal(kerning("65", "86"), kerning(65, 86))
check.equal(kerning(65, "V"), kerning(54, 86), "65 becomes the text whose first character is 6")
check.equal(kerning("", "V"), { false, 0, 0 })
check.equal(kerning(0, 86), { false, 0, 0 })

-- Text rectangles grow with the text.
local one, two = font:GetTextRect("H", 0, 0), font:GetTextRect("HH", 0, 0)
check.equal(two.ex > one.ex, true)
local none = font:GetTextRect(nil, 3, 4)
check.equal({ none.sx, none.sy, none.ex, none.ey }, { 3, 4, 3, 4 })

-- GlyphInfo: zeroed record, views into it, copies on assignment.
local info = vx.GlyphInfo()
check.equal({ info.rect.sx, info.rect.ey, info.advance.x, info.advance.y }, { 0, 0, 0, 0 })
local view = info.rect
view.sx = 5
check.equal(info.rect.sx, 5, "a view writes into the record")
local r = vx.iRect(1, 2, 3, 4)
info.rect = r
r.sx = 9
check.equal({ info.rect.sx, info.rect.ey }, { 1, 4 }, "assignment copies")
info.advance = vx.Vector2(2.5, 1)
check.equal({ info.advance.x, info.advance.y }, { 2.5, 1 })

-- A shared object: the script holds the one reference, and a second one taken is its own to drop.
check.equal(font:get_refcount(), 1, "the script's reference")
font:add_ref()
check.equal(font:get_refcount(), 2, "one taken")
font:remove_ref()
check.equal(font:get_refcount(), 1, "and dropped")

-- Errors
check.cases({
	{ function() return vx.FontEngine(1) end, "Error in vx::FontEngine::FontEngine expected 0..0 args, got 1" },
	{ function() return vx.GlyphInfo(1) end, "Error in vx::GlyphInfo::GlyphInfo expected 0..0 args, got 1" },
	{ function() return font:SetFont("a", 1) end,
		"Error in vx::FontEngine::SetFont (arg 3), expected 'bool' got 'number'" },
	{ function() return font:SetFont() end, "Wrong arguments for overloaded function 'FontEngine_SetFont'\n" ..
		"  Possible C/C++ prototypes are:\n    vx::FontEngine::SetFont(char const *,bool)\n" ..
		"    vx::FontEngine::SetFont(char const *)\n" },
	{ function() return font:GetKerning(1) end, "Wrong arguments for overloaded function 'FontEngine_GetKerning'\n" ..
		"  Possible C/C++ prototypes are:\n    vx::FontEngine::GetKerning(uint,uint,float &,float &)\n" ..
		"    vx::FontEngine::GetKerning(char const *,char const *,float &,float &)\n" },
	{ function() return font:GetKerning(-1, 65) end, "number must not be negative" },
	{ function() return font:GetGlyphInfo(-1) end, "number must not be negative" },
	{ function() return font:SetSize("big") end, "Error in vx::FontEngine::SetSize (arg 2), expected 'float' got 'string'" },
	{ function() info.rect = 1 end, "Error in vx::GlyphInfo::rect (arg 2), expected 'vx::iRect *' got 'number'" },
	{ function() info.rect = vx.Vector2() end,
		"Error in GlyphInfo_rect_set (arg 2), expected 'vx::iRect *|vx::Rect< int > *' got 'vx::Vector2 *|vx::tVector2< float > *'" },
	{ function() info.advance = 1 end, "Error in vx::GlyphInfo::advance (arg 2), expected 'vx::Vector2 *' got 'number'" },
}, function(case) check.raises_exactly(case[2], case[1]) end)
