-- The Lua class Picture: construction, queries, pixels, blits, resizing, drawing and text, the
-- constants, and the errors wrong arguments raise.
local check = require("support.assertions")
local P = vx.Picture

local function rgba(v) return { x = v.x, y = v.y, z = v.z, w = v.w } end

-- Construction and queries
local empty = P()
check.equal({ empty:GetWidth(), empty:GetHeight(), empty:GetStride(), empty:GetFormat(), #empty:GetData() },
	{ 0, 0, 0, P.InvalidFormat, 0 })
check.equal({ empty:GetRect().sx, empty:GetRect().ex, empty:GetCenter().x }, { 0, 0, 0 })

local small = P(3, 2, P.RGB8)
check.equal({ small:GetStride(), #small:GetData(), small:GetCenter().x, small:GetCenter().y }, { 9, 18, 1.5, 1 })
check.equal(P("4", 2, P.Gray8):GetWidth(), 4, "a numeric string is a number")
local copy = P(small)
check.equal({ copy:GetWidth(), copy:GetFormat() }, { 3, P.RGB8 })

-- A shared object: made or loaded, the script holds its one reference.
check.equal(P():get_refcount(), 1, "a new picture")
check.equal(copy:get_refcount(), 1, "a copy")
local shared = P(2, 2, P.RGB8)
shared:add_ref()
check.equal(shared:get_refcount(), 2, "a reference taken")
shared:remove_ref()
check.equal(shared:get_refcount(), 1, "and dropped")

-- Constants: the class and the module carry the same values.
check.cases({
	{ "Gray8", 0 }, { "RGBA8", 7 }, { "InvalidFormat", 23 }, { "BrushSolid", 1 }, { "PenSolid", 1 },
	{ "RoundCap", 2 }, { "MiterJoinRound", 4 }, { "InnerRound", 3 }, { "Bilinear", 1 }, { "Blackman256", 22 },
}, function(case)
	check.equal(P[case[1]], case[2])
	check.equal(vx["Picture_" .. case[1]], case[2])
end)

-- Pixels: without alpha the colour is opaque; coordinates are truncated; outside reads zero.
local p = P(4, 4, P.RGBA8)
p:ClearRGBA(1, 0, 0)
check.equal(rgba(p:GetPixelRGBA(3, 3)), { x = 1, y = 0, z = 0, w = 1 })
p:PutPixelRGBA(1, 0, 0, 1, 0)
check.equal(rgba(p:GetPixelRGBA(1.9, -0.5)), { x = 0, y = 1, z = 0, w = 1 })
check.equal(rgba(p:GetPixelRGBA(100, 100000)), { x = 0, y = 0, z = 0, w = 0 })
p:PutPixelRGBA(-5, 2 ^ 40, 1, 1, 1) -- outside: nothing happens
local data = p:GetData()
check.equal({ data[1], data[2], data[3], data[4], data[5], data[6] }, { 255, 0, 0, 255, 0, 255 })

-- AllocAs takes size and format only; Free keeps the object.
local other = P()
check.equal(other:AllocAs(p), true)
check.equal({ other:GetWidth(), other:GetFormat() }, { 4, P.RGBA8 })
other:Free()
check.equal(other:GetWidth(), 0)
check.equal(other:AllocAs(2, 2, P.Gray8), true)
check.equal(P():AllocAs(70000, 1, P.Gray8), false, "too wide")
check.equal(P():AllocAs(1, 1, 99), false, "no such format")

-- Blits, crop, resize, convert, flip, compare
local target = P(4, 4, P.RGBA8)
target:ClearRGBA(0, 0, 0)
check.equal(target:BlitCopy(p, p:GetRect(), vx.iVector2(0, 0)), true)
check.equal(target:Compare(p), true)
check.equal(target:Blit(p, vx.iRect(0, 0, 2, 2), vx.iVector2(2, 2)), true)
check.equal(rgba(target:GetPixelRGBA(3, 2)), { x = 0, y = 1, z = 0, w = 1 })
check.equal(target:Blit(p, vx.iRect(0, 0, 4, 4), vx.iRect(0, 0, 4, 4)), true)
check.equal(target:Blit(p, vx.iRect(0, 0, 4, 4), vx.iRect(0, 0, 4, 4), P.Nearest), true)
check.equal(target:Compare(p), true)
local flipped = P(p)
flipped:Flip(true, false)
check.equal(rgba(flipped:GetPixelRGBA(2, 0)), { x = 0, y = 1, z = 0, w = 1 })
check.equal(flipped:Compare(p), false)
check.equal(flipped:Crop(1, 1, 3, 3), true)
check.equal(flipped:GetWidth(), 2)
check.equal(flipped:Resize(8, 6), true)
check.equal({ flipped:GetWidth(), flipped:GetHeight() }, { 8, 6 })
check.equal(flipped:Resize(3, 3, P.Nearest), true)
check.equal(flipped:Resize(2 ^ 31, 3), false, "too large to allocate")
check.equal(flipped:Convert(P.RGB8), true)
check.equal(flipped:GetFormat(), P.RGB8)

-- Drawing: shapes in the fill colour, pen strokes, clipping.
local d = P(20, 20, P.RGBA8)
d:ClearRGBA(0, 0, 0)
d:SetPenMode(P.PenNone)
d:SetFillColorRGBA(0, 0, 1)
d:DrawRect(2, 2, 8, 8)
check.equal(rgba(d:GetPixelRGBA(5, 5)), { x = 0, y = 0, z = 1, w = 1 })
local circle, ellipse = P(20, 20, P.RGBA8), P(20, 20, P.RGBA8)
for _, q in ipairs({ circle, ellipse }) do q:ClearRGBA(0, 0, 0); q:SetFillColorRGBA(1, 1, 1) end
circle:DrawCircle(10, 10, 6)
ellipse:DrawEllipse(10, 10, 6, 6)
check.equal(circle:Compare(ellipse), true, "a circle is the ellipse of equal radii")
check.equal(rgba(circle:GetPixelRGBA(10, 10)), { x = 1, y = 1, z = 1, w = 1 })
d:SetClipping(0.9, 0.9, 9.5, 9.5)
d:SetFillColorRGBA(1, 0, 0)
d:DrawRect(0, 0, 20, 20)
check.equal(rgba(d:GetPixelRGBA(5, 5)), { x = 1, y = 0, z = 0, w = 1 })
d:ClearClipping()
check.equal(rgba(d:GetPixelRGBA(15, 15)), { x = 0, y = 0, z = 0, w = 1 }, "outside the clip box")
d:SetFillMode(P.BrushNone)
d:SetPenMode(P.PenSolid)
d:SetPenColorRGBA(0, 1, 0)
d:SetPenWidth(2)
d:SetPenCap(P.SquareCap)
d:SetLineJoin(P.RoundJoin)
d:SetInnerJoin(P.InnerRound)
d:MoveTo(12, 15)
d:LineTo(19, 15)
d:ClosePolygon()
d:AddCircle(15, 5, 2)
d:AddEllipse(15, 5, 3, 2)
d:AddRoundedRect(1, 11, 9, 19, 2)
d:DrawPath()
check.near(rgba(d:GetPixelRGBA(15, 15)), { x = 0, y = 1, z = 0, w = 1 }, "stroke", 0.01)
d:DrawLine(0, 0, 19, 19)
d:DrawRoundedRect(1, 1, 5, 5, 1)
d:SetPenCap(7) -- passed on unchanged

-- Text in the fill colour
vx.MountInternalCoreResources()
local font = vx.FontEngine()
font:SetSize(16)
local t = P(40, 20, P.Gray8)
t:ClearRGBA(0, 0, 0)
t:SetFillColorRGBA(1, 1, 1)
t:DrawText(font, "Hi", 2, 15)
local blank = P(40, 20, P.Gray8)
blank:ClearRGBA(0, 0, 0)
check.equal(t:Compare(blank), false, "text drew something")
local glyph, number = P(blank), P(blank)
glyph:SetFillColorRGBA(1, 1, 1)
glyph:DrawGlyph(font, 52.9, 2, 15)
number:SetFillColorRGBA(1, 1, 1)
number:DrawText(font, 4, 2, 15)
check.equal(glyph:Compare(number), true, "the glyph of 52 is the text of the number 4")
local cut = P(blank)
cut:DrawText(font, "Hi\0there", 2, 15)
cut:DrawText(font, nil, 2, 15)
cut:SetFillColorRGBA(1, 1, 1)
cut:DrawText(font, "Hi\0there", 2, 15)
check.equal(cut:Compare(t), true, "drawn up to the zero byte")

-- Errors of wrong arguments
local function overload(name, ...)
	local text = "Wrong arguments for overloaded function '" .. name .. "'\n  Possible C/C++ prototypes are:\n"
	for _, prototype in ipairs({ ... }) do text = text .. "    " .. prototype .. "\n" end
	return text
end
check.cases({
	{ function() return P(1, 2) end, overload("new_Picture", "vx::Picture::Picture()",
		"vx::Picture::Picture(uint,uint,vx::Picture::Format)", "vx::Picture::Picture(vx::Picture const &)") },
	{ function() return P(-1, 2, P.Gray8) end, "number must not be negative" },
	{ function() return p:AllocAs(0 / 0, 2, P.Gray8) end, "number must not be negative" },
	{ function() return p:Resize(-1, 2) end, "number must not be negative" },
	{ function() return p:AllocAs(1, 2) end, overload("Picture_AllocAs",
		"vx::Picture::AllocAs(uint,uint,vx::Picture::Format)", "vx::Picture::AllocAs(vx::Picture const &)") },
	{ function() return p:Flip(1, 0) end, "Error in vx::Picture::Flip (arg 2), expected 'bool' got 'number'" },
	{ function() return p:GetWidth(1) end, "Error in vx::Picture::GetWidth expected 1..1 args, got 2" },
	{ function() return p:Blit(p, p:GetRect(), {}) end,
		"Error in vx::Picture::Blit (arg 4), expected 'vx::iRect' got 'table'" },
	{ function() return p:BlitTransform(p, p:GetRect(), {}) end,
		"Error in vx::Picture::BlitTransform (arg 4), expected 'vx::Matrix3 const &' got 'table'" },
	{ function() return p:BlitTransform(p, p:GetRect()) end, overload("Picture_BlitTransform",
		"vx::Picture::BlitTransform(vx::Picture const &,vx::iRect,vx::Matrix3 const &,vx::Picture::Filter)",
		"vx::Picture::BlitTransform(vx::Picture const &,vx::iRect,vx::Matrix3 const &)") },
	{ function() return p:Blit(p) end, overload("Picture_Blit",
		"vx::Picture::Blit(vx::Picture const &,vx::iRect,vx::iVector2)",
		"vx::Picture::Blit(vx::Picture const &,vx::iRect,vx::iRect,vx::Picture::Filter)",
		"vx::Picture::Blit(vx::Picture const &,vx::iRect,vx::iRect)") },
	{ function() return p:ClearRGBA(1, 1) end, overload("Picture_ClearRGBA",
		"vx::Picture::ClearRGBA(float,float,float,float)", "vx::Picture::ClearRGBA(float,float,float)") },
	{ function() return p:SetFillColorRGBA(1, 1, 1, 1, 1) end, overload("Picture_SetFillColorRGBA",
		"vx::Picture::SetFillColorRGBA(float,float,float,float)", "vx::Picture::SetFillColorRGBA(float,float,float)") },
	{ function() return p:Compare() end, overload("Picture_Compare",
		"vx::Picture::Compare(vx::Picture const &,float)", "vx::Picture::Compare(vx::Picture const &)") },
	{ function() return p.Compare(nil, p) end,
		"Error in vx::Picture::Compare (arg 1), expected 'vx::Picture const *' got 'nil'" },
	{ function() return p:SetPenWidth("red") end,
		"Error in vx::Picture::SetPenWidth (arg 2), expected 'float' got 'string'" },
	{ function() return p:DrawGlyph(font, -1, 0, 0) end, "number must not be negative" },
	{ function() return p:DrawText(nil, "a", 0, 0) end,
		"Error in vx::Picture::DrawText (arg 2), expected 'vx::FontEngine &' got 'nil'" },
	{ function() return p:DrawText(p, "a", 0, 0) end,
		"Error in Picture_DrawText (arg 2), expected 'vx::FontEngine *' got 'vx::Picture *'" },
	{ function() return p.DrawRect(font, 0, 0, 1, 1) end,
		"Error in Picture_DrawRect (arg 1), expected 'vx::Picture *' got 'vx::FontEngine *'" },
}, function(case) check.raises_exactly(case[2], case[1]) end)
