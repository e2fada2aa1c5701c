-- The Lua class RasterFont without a render system: construction with its defaults, ownership,
-- and the errors of every member. Writing through a real render system is tested in C++, which
-- can hand a script one.
local check = require("support.assertions")
vx.MountInternalCoreResources()

local font = vx.RasterFont("@core/fonts/default.ttf", 16)
check.equal(type(font), "userdata")
check.equal(getmetatable(font) == getmetatable(vx.RasterFont("@core/fonts/default.ttf", 16, 256, 1, true)), true)
check.equal(vx.RasterFont(nil, 12) ~= nil, true, "a nil path makes a font with an empty path")
-- The font is a shared object owned once by its box.
check.equal(font:get_refcount(), 1)

-- Method table order.
local names = {}
for name in pairs(getmetatable(font)[".fn"]) do names[name] = true end
for _, name in ipairs({ "Prepare", "Write", "GetTextRect", "Load", "Save" }) do
	check.equal(names[name], true, name)
end

local T = "vx::render::RasterFont::"
local function count_error(member, n, given)
	return ("Error in %s%s expected %d..%d args, got %d"):format(T, member, n, n, given)
end
local function arg_error(member, arg, expected, got)
	return ("Error in %s%s (arg %d), expected '%s' got '%s'"):format(T, member, arg, expected, got)
end

check.cases({
	{ function() return vx.RasterFont() end, "Wrong arguments for overloaded function 'new_RasterFont'\n" ..
		"  Possible C/C++ prototypes are:\n" ..
		"    vx::render::RasterFont::RasterFont(char const *,float,uint,uint,bool)\n" ..
		"    vx::render::RasterFont::RasterFont(char const *,float,uint,uint)\n" ..
		"    vx::render::RasterFont::RasterFont(char const *,float,uint)\n" ..
		"    vx::render::RasterFont::RasterFont(char const *,float)\n" },
	{ function() return vx.RasterFont("a", 1, -1) end, "number must not be negative" },
	{ function() return vx.RasterFont("a", 1, 512, 0 / 0) end, "number must not be negative" },
	{ function() return vx.RasterFont("a", 1, 2, 3, 1) end, arg_error("RasterFont", 5, "bool", "number") },
	{ function() return vx.RasterFont({}, 1) end, arg_error("RasterFont", 1, "char const *", "table") },
	{ function() return vx.RasterFont("a", "big") end, arg_error("RasterFont", 2, "float", "string") },
	{ function() return font:Prepare(1, 2, 3) end, count_error("Prepare", 3, 4) },
	{ function() return font:Prepare(nil, "x") end, arg_error("Prepare", 2, "vx::render::RenderSystem &", "nil") },
	{ function() return font:Prepare(font, "x") end,
		"Error in RasterFont_Prepare (arg 2), expected 'vx::render::RenderSystem *' got 'vx::render::RasterFont *'" },
	{ function() return font:Write(nil, "x", { 0, 0, 0 }) end,
		arg_error("Write", 2, "vx::render::RenderSystem &", "nil") },
	{ function() return font:Write(1, 2) end, "Wrong arguments for overloaded function 'RasterFont_Write'\n" ..
		"  Possible C/C++ prototypes are:\n" ..
		"    vx::render::RasterFont::Write(vx::render::RenderSystem &,char const *,vx::Vector3,vx::Color,float,bool,bool)\n" ..
		"    vx::render::RasterFont::Write(vx::render::RenderSystem &,char const *,vx::Vector3,vx::Color,float,bool)\n" ..
		"    vx::render::RasterFont::Write(vx::render::RenderSystem &,char const *,vx::Vector3,vx::Color,float)\n" ..
		"    vx::render::RasterFont::Write(vx::render::RenderSystem &,char const *,vx::Vector3,vx::Color)\n" ..
		"    vx::render::RasterFont::Write(vx::render::RenderSystem &,char const *,vx::Vector3)\n" },
	{ function() return font:GetTextRect() end, count_error("GetTextRect", 3, 1) },
	{ function() return font:Load(nil, "x") end, arg_error("Load", 2, "vx::render::RenderSystem const &", "nil") },
	{ function() return font:Save(nil, "x") end, arg_error("Save", 2, "vx::render::RenderSystem const &", "nil") },
	{ function() return font.Save(1, 2, 3) end, arg_error("Save", 1, "vx::render::RasterFont const *", "number") },
	{ function() return font.Prepare(vx.Vector3(), vx.Vector3(), "x") end,
		"Error in RasterFont_Prepare (arg 1), expected 'vx::render::RasterFont *' got 'vx::Vector3 *'" },
}, function(case) check.raises_exactly(case[2], case[1]) end)
