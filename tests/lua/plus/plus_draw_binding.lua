-- The drawing, text and font methods of the Lua class Plus: the counts each takes, the prototypes
-- its overload error lists, the order in which bad arguments are reported, and what the odd
-- arguments of the edge cases draw on a small offscreen frame.
local check = require("support.assertions")
local plus = vx.GetPlus()

-- Each method's parameters after the object: f float, c colour, s text, t texture, g geometry,
-- b bool; the optional ones after the bar.
local signatures = {
	{ "Plot2D", "ff|c" },
	{ "Line2D", "ffff|cc" },
	{ "Triangle2D", "ffffff|ccc" },
	{ "Quad2D", "ffffffff|cccctffff" },
	{ "Line3D", "ffffff|cc" },
	{ "Triangle3D", "fffffffff|ccc" },
	{ "Quad3D", "ffffffffffff|cccctffff" },
	{ "Text2D", "ffs|fcs" },
	{ "Text3D", "fffs|fcs" },
	{ "Sprite2D", "fffs|cffbb" },
	{ "Image2D", "fffs|c" },
	{ "Blit2D", "ffffffffs|c" },
	{ "Texture2D", "ffft|cbb" },
	{ "Geometry2D", "ffg|ffff" },
	{ "Geometry3D", "fffg|ffff" },
}
local type_text = { f = "float", c = "vx::Color", s = "char const *", t = "vx::gpu::Texture *",
	g = "vx::render::Geometry *", b = "bool" }
local valid = { f = function() return 1 end, c = function() return { 1, 1, 1 } end,
	s = function() return "no such picture.png" end, t = function() return nil end,
	g = function() return nil end, b = function() return false end }

local function split(signature)
	local required, optional = signature:match("^(%a*)|?(%a*)$")
	return required, optional
end

-- The overload error: every prototype, longest first.
local function overload_error(name, signature)
	local required, optional = split(signature)
	local lines = {}
	for drop = 0, #optional do
		local kinds = required .. optional:sub(1, #optional - drop)
		local texts = {}
		for i = 1, #kinds do texts[i] = type_text[kinds:sub(i, i)] end
		lines[#lines + 1] = "    vx::Plus::" .. name .. "(" .. table.concat(texts, ",") .. ")\n"
	end
	return "Wrong arguments for overloaded function 'Plus_" .. name .. "'\n  Possible C/C++ prototypes are:\n" ..
		table.concat(lines)
end

local function arguments(kinds)
	local list = {}
	for i = 1, #kinds do list[i] = valid[kinds:sub(i, i)]() end
	return list
end

-- Every count of the range runs; one fewer and one more raise the overload error.
check.cases(signatures, function(case)
	local name, signature = case[1], case[2]
	local required, optional = split(signature)
	for extra = 0, #optional do
		local list = arguments(required .. optional:sub(1, extra))
		check.succeeds(function() plus[name](plus, unpack(list, 1, #required + extra)) end)
	end
	local short = arguments(required:sub(1, #required - 1))
	check.raises_exactly(overload_error(name, signature),
		function() plus[name](plus, unpack(short, 1, #required - 1)) end)
	local long = arguments(required .. optional .. "f")
	check.raises_exactly(overload_error(name, signature),
		function() plus[name](plus, unpack(long, 1, #required + #optional + 1)) end)
end)

check.equal(overload_error("Plot2D", "ff|c"), "Wrong arguments for overloaded function 'Plus_Plot2D'\n" ..
	"  Possible C/C++ prototypes are:\n    vx::Plus::Plot2D(float,float,vx::Color)\n    vx::Plus::Plot2D(float,float)\n",
	"the text as the interface spells it")

local function kind(name, arg, expected, got)
	return string.format("Error in vx::Plus::%s (arg %d), expected '%s' got '%s'", name, arg, expected, got)
end
local function conversion(name, arg, expected, got)
	return string.format("Error in Plus_%s (arg %d), expected '%s' got '%s'", name, arg, expected, got)
end

check.cases({
	{ name = "a colour of two numbers", f = function() plus:Plot2D(1, 2, { 1, 0 }) end,
		text = conversion("Plot2D", 4, "vx::Color", "table") },
	{ name = "a colour that is a number", f = function() plus:Line2D(0, 0, 1, 1, 1) end,
		text = conversion("Line2D", 6, "vx::Color", "number") },
	{ name = "nil for a colour", f = function() plus:Triangle2D(0, 0, 1, 1, 2, 2, { 1, 1, 1 }, nil) end,
		text = conversion("Triangle2D", 9, "vx::Color", "nil") },
	{ name = "a bad float before a bad colour", f = function() plus:Line2D(0, "x", 1, 1, { 1 }) end,
		text = kind("Line2D", 3, "float", "string") },
	{ name = "a bad float after a bad colour", f = function() plus:Quad2D(0, 0, 0, 0, 0, 0, 0, 0, {}, {}, {}, {}, nil, "u") end,
		text = kind("Quad2D", 15, "float", "string") },
	{ name = "a number for mirror x", f = function() plus:Sprite2D(1, 2, 3, "a.png", { 1, 1, 1 }, 0.5, 0.5, 1) end,
		text = kind("Sprite2D", 9, "bool", "number") },
	{ name = "a number for mirror y", f = function() plus:Texture2D(1, 2, 3, nil, { 1, 1, 1 }, true, 0) end,
		text = kind("Texture2D", 8, "bool", "number") },
	{ name = "a table for the text", f = function() plus:Text2D(0, 0, {}) end,
		text = kind("Text2D", 4, "char const *", "table") },
	{ name = "a boolean for the font path", f = function() plus:Text3D(0, 0, 0, "a", 16, { 1, 1, 1 }, true) end,
		text = kind("Text3D", 8, "char const *", "boolean") },
	{ name = "a number for the texture", f = function() plus:Texture2D(0, 0, 1, 5) end,
		text = kind("Texture2D", 5, "vx::gpu::Texture *", "number") },
	{ name = "another class for the texture", f = function() plus:Quad3D(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
		{ 1, 1, 1 }, { 1, 1, 1 }, { 1, 1, 1 }, { 1, 1, 1 }, vx.Picture()) end,
		text = conversion("Quad3D", 18, "vx::gpu::Texture *", "vx::Picture *") },
	{ name = "another class for the geometry", f = function() plus:Geometry2D(0, 0, vx.Vector3()) end,
		text = conversion("Geometry2D", 4, "vx::render::Geometry *", "vx::Vector3 *") },
	{ name = "a text for the geometry", f = function() plus:Geometry3D(0, 0, 0, "cube") end,
		text = kind("Geometry3D", 5, "vx::render::Geometry *", "string") },
	{ name = "a text for a path's place", f = function() plus:Image2D(0, 0, 1, {}) end,
		text = kind("Image2D", 5, "char const *", "table") },
	{ name = "SetFont, two paths", f = function() plus:SetFont("a", "b") end,
		text = "Error in vx::Plus::SetFont expected 2..2 args, got 3" },
	{ name = "GetFont, an argument", f = function() plus:GetFont(1) end,
		text = "Error in vx::Plus::GetFont expected 1..1 args, got 2" },
	{ name = "SetFont, a table", f = function() plus:SetFont({}) end,
		text = kind("SetFont", 2, "char const *", "table") },
	-- nil, or another object, in place of the Plus object.
	{ name = "Plot2D on nil", f = function() plus.Plot2D(nil, 1, 2) end, text = kind("Plot2D", 1, "vx::Plus *", "nil") },
	{ name = "Text2D on nil", f = function() plus.Text2D(nil, 1, 2, "a") end,
		text = kind("Text2D", 1, "vx::Plus *", "nil") },
	{ name = "GetFont on nil", f = function() plus.GetFont(nil) end,
		text = kind("GetFont", 1, "vx::Plus const *", "nil") },
	{ name = "Sprite2D on a vector", f = function() plus.Sprite2D(vx.Vector3(), 1, 2, 3, "a.png") end,
		text = conversion("Sprite2D", 1, "vx::Plus *", "vx::Vector3 *") },
}, function(case) check.raises_exactly(case.text, case.f) end)

-- The default font path, set and taken back.
check.equal(plus:GetFont(), "@core/fonts/default.ttf", "the default")
plus:SetFont("elsewhere.ttf")
check.equal(plus:GetFont(), "elsewhere.ttf")
plus:SetFont(nil)
check.equal(plus:GetFont(), nil, "nil clears it")
plus:SetFont("")
check.equal(plus:GetFont(), nil, "so does an empty path")
plus:SetFont("@core/fonts/default.ttf")

-- What odd arguments draw: one item on a black 64 x 48 frame, its colour read back.
check.equal(plus:RenderInit(64, 48, 1, 2), true, "set up")
local capture = vx.Picture()
local function frame(draw)
	plus:Clear()
	draw()
	plus:Flip()
	check.equal(plus:GetRendererAsync():CaptureFramebuffer(capture):get(), true, "captured")
end
-- The bytes at (x, y), y counted from the bottom edge.
local function at(x, y)
	local c = capture:GetPixelRGBA(x, 47 - y)
	return { math.floor(c.x * 255 + 0.5), math.floor(c.y * 255 + 0.5), math.floor(c.z * 255 + 0.5) }
end
local function lit(x0, y0, x1, y1)
	local count = 0
	for y = y0, y1 do
		for x = x0, x1 do
			if at(x, y)[1] + at(x, y)[2] + at(x, y)[3] > 0 then count = count + 1 end
		end
	end
	return count
end
check.cases({
	{ name = "a point from a table of three", draw = function() plus:Plot2D(10.5, 20.5, { 1, 0, 0 }) end,
		x = 10, y = 20, bytes = { 255, 0, 0 } },
	{ name = "a point from five numbers: the first four", draw = function() plus:Plot2D(10.5, 20.5, { 0, 1, 0, 1, 0 }) end,
		x = 10, y = 20, bytes = { 0, 255, 0 } },
	{ name = "a point without a colour: white", draw = function() plus:Plot2D(10.5, 20.5) end,
		x = 10, y = 20, bytes = { 255, 255, 255 } },
	{ name = "a quad of four colours and a nil texture: untextured",
		draw = function() plus:Quad2D(0, 0, 0, 48, 64, 48, 64, 0, { 0, 0, 1 }, { 0, 0, 1 }, { 0, 0, 1 }, { 0, 0, 1 }, nil) end,
		x = 32, y = 24, bytes = { 0, 0, 255 } },
	{ name = "a quad with one colour paints only its first corner",
		draw = function() plus:Quad2D(0, 0, 0, 48, 64, 48, 64, 0, { 0, 0, 0 }) end,
		x = 63, y = 47, bytes = { 255, 255, 255 }, tolerance = 8 },
	{ name = "... and is that colour there", draw = function() plus:Quad2D(0, 0, 0, 48, 64, 48, 64, 0, { 0, 0, 0 }) end,
		x = 0, y = 0, bytes = { 0, 0, 0 }, tolerance = 8 },
	{ name = "a sprite of a missing picture: nothing", draw = function() plus:Sprite2D(32, 24, 40, "no such.png") end,
		x = 32, y = 24, bytes = { 0, 0, 0 } },
}, function(case)
	frame(case.draw)
	if case.tolerance then
		check.near(at(case.x, case.y), case.bytes, "near", case.tolerance)
	else
		check.equal(at(case.x, case.y), case.bytes)
	end
end)

-- Text given as a number draws as its digits; a missing font file or an empty default path draws
-- nothing; NaN coordinates draw nothing and leave the next frame whole.
frame(function() plus:Text2D(4, 20, 42) end)
check.equal(lit(0, 0, 63, 47) > 10, true, "the number drawn")
check.equal(lit(0, 0, 63, 14) + lit(40, 0, 63, 47), 0, "from its pen position on")
check.cases({
	{ name = "a missing font file", draw = function() plus:Text2D(4, 20, "Hg", 16, { 1, 1, 1 }, "no such.ttf") end },
	{ name = "an empty default font path", draw = function()
		plus:SetFont(nil)
		plus:Text2D(4, 20, "Hg")
		plus:SetFont("@core/fonts/default.ttf")
	end },
	{ name = "NaN everywhere", draw = function()
		local nan = 0 / 0
		plus:Text2D(nan, nan, "Hg", nan)
		plus:Text3D(nan, nan, nan, "Hg")
		plus:Plot2D(nan, nan)
		plus:Quad2D(nan, 0, 0, nan, nan, nan, 1, 1)
		plus:Blit2D(nan, nan, nan, nan, nan, nan, nan, nan, "no such.png")
		plus:Image2D(nan, 0, nan, "no such.png")
		plus:Line3D(nan, 0, 0, 1, nan, 1)
	end },
}, function(case)
	frame(case.draw)
	check.equal(lit(0, 0, 63, 47), 0, "nothing drawn")
end)
frame(function() plus:Plot2D(10.5, 20.5, { 1, 0, 0 }) end)
check.equal(at(10, 20), { 255, 0, 0 }, "the frame after draws")

plus:RenderUninit()
print("the drawing methods' binding")
