-- Heightmap pictures from a script, files in the scratch folder mounted as "@scratch/": an 8-bit
-- ramp from 10 to 110 filled from Lua, saved raw, loaded back and normalised to 0 to 200; the
-- excluded value, 16-bit samples, and what the engine refuses (sizes past 65535 or 32 bits, other
-- formats, missing files) with the argument errors.
local check = require("support.assertions")

vx.MountFileDriver(vx.StdFileDriver(sys.cwd, true), "@scratch/")

local function file_bytes(name)
	local file = io.open(name, "rb")
	if not file then return nil end
	local text = file:read("*a")
	file:close()
	return { text:byte(1, -1) }
end

-- An 8-bit picture of the samples, one row per list.
local function gray8(rows)
	local picture = vx.Picture(#rows[1], #rows, vx.Picture.Gray8)
	for y, row in ipairs(rows) do
		for x, sample in ipairs(row) do
			local v = sample / 255
			picture:PutPixelRGBA(x - 1, y - 1, v, v, v, 1)
		end
	end
	return picture
end

local ramp = {}
for x = 0, 10 do ramp[#ramp + 1] = 10 + 10 * x end
local rows = { ramp, ramp }
local picture = gray8(rows)
local flat = {}
for _, row in ipairs(rows) do
	for _, sample in ipairs(row) do flat[#flat + 1] = sample end
end
check.equal(picture:GetData(), flat, "filled from Lua")

-- Saved raw, row by row; loaded back through the raw reader and normalised.
check.equal(vx.SaveHeightmap(picture, "@scratch/ramp.raw"), true)
check.equal(file_bytes("ramp.raw"), flat, "the raw file holds the samples")
local loaded = vx.Picture()
check.equal(vx.LoadHeightmap(loaded, "@scratch/ramp.raw", 11, 2, 8), true)
check.equal({ loaded:GetWidth(), loaded:GetHeight(), loaded:GetFormat() }, { 11, 2, vx.Picture.Gray8 })
check.equal(loaded:GetData(), flat, "read back")
check.equal(vx.NormalizeHeightmap(loaded, 255), true)
local stretched = {}
for i, sample in ipairs(flat) do stretched[i] = (sample - 10) * 2 end
check.equal(loaded:GetData(), stretched, "10 to 110 becomes 0 to 200")
check.equal(stretched[11], 200)

-- The excluded value first takes the lowest of the other samples.
local holed = gray8({ { 0, 10, 60, 110 } })
check.equal(vx.NormalizeHeightmap(holed, 0), true)
check.equal(holed:GetData(), { 0, 0, 100, 200 })

-- 16-bit samples: saved and loaded back the same, stretched by 65535 / range.
local deep = vx.Picture(2, 1, vx.Picture.Gray16)
deep:PutPixelRGBA(0, 0, 0, 0, 0, 1)
deep:PutPixelRGBA(1, 0, 1, 1, 1, 1)
check.equal(vx.SaveHeightmap(deep, "@scratch/deep.raw"), true)
check.equal(#file_bytes("deep.raw"), 4, "two 16-bit samples")
local deep_loaded = vx.Picture()
check.equal(vx.LoadHeightmap(deep_loaded, "@scratch/deep.raw", 2, 1, 16), true)
check.equal(deep_loaded:GetFormat(), vx.Picture.Gray16)
check.equal(deep_loaded:GetData(), deep:GetData())

-- What the engine refuses answers false; a save of another format creates and changes nothing.
local colour = vx.Picture(2, 2, vx.Picture.RGBA8)
check.cases({
	{ name = "a width past 65535", call = function() return vx.LoadHeightmap(vx.Picture(), "@scratch/ramp.raw", 65536, 1, 8) end },
	{ name = "a height past 65535", call = function() return vx.LoadHeightmap(vx.Picture(), "@scratch/ramp.raw", 1, 65536, 8) end },
	{ name = "a width past 32 bits", call = function() return vx.LoadHeightmap(vx.Picture(), "@scratch/ramp.raw", 2 ^ 32 + 11, 2, 8) end },
	{ name = "a zero width", call = function() return vx.LoadHeightmap(vx.Picture(), "@scratch/ramp.raw", 0, 2, 8) end },
	{ name = "a file of another size", call = function() return vx.LoadHeightmap(vx.Picture(), "@scratch/ramp.raw", 10, 2, 8) end },
	{ name = "an unknown bpp", call = function() return vx.LoadHeightmap(vx.Picture(), "@scratch/ramp.raw", 11, 2, 12) end },
	{ name = "a bpp past 32 bits", call = function() return vx.LoadHeightmap(vx.Picture(), "@scratch/ramp.raw", 11, 2, 2 ^ 32 + 8) end },
	{ name = "a missing file", call = function() return vx.LoadHeightmap(vx.Picture(), "@scratch/none.raw", 11, 2, 8) end },
	{ name = "a save of colours", call = function() return vx.SaveHeightmap(colour, "@scratch/colour.raw") end },
	{ name = "a save of colours over a heightmap", call = function() return vx.SaveHeightmap(colour, "@scratch/ramp.raw") end },
	{ name = "normalising colours", call = function() return vx.NormalizeHeightmap(colour, 0) end },
	{ name = "normalising an empty picture", call = function() return vx.NormalizeHeightmap(vx.Picture(), 0) end },
}, function(case) check.equal(case.call(), false) end)
check.equal(file_bytes("colour.raw"), nil, "nothing created")
check.equal(file_bytes("ramp.raw"), flat, "the heightmap kept whole")

-- An excluded value past 32 bits saturates and matches no 8-bit sample.
local wide = gray8({ { 10, 110 } })
check.equal(vx.NormalizeHeightmap(wide, 2 ^ 40), true)
check.equal(wide:GetData(), { 0, 200 })

local function count(name, n, got)
	return "Error in " .. name .. " expected " .. n .. ".." .. n .. " args, got " .. got
end
check.cases({
	{ name = "LoadHeightmap without a bpp", call = function() vx.LoadHeightmap(vx.Picture(), "@scratch/ramp.raw", 11, 2) end,
		message = count("LoadHeightmap", 5, 4) },
	{ name = "LoadHeightmap with six", call = function() vx.LoadHeightmap(vx.Picture(), "@scratch/ramp.raw", 11, 2, 8, 0) end,
		message = count("LoadHeightmap", 5, 6) },
	{ name = "SaveHeightmap with one", call = function() vx.SaveHeightmap(picture) end, message = count("SaveHeightmap", 2, 1) },
	{ name = "NormalizeHeightmap with one", call = function() vx.NormalizeHeightmap(picture) end,
		message = count("NormalizeHeightmap", 2, 1) },
	{ name = "a negative width", call = function() vx.LoadHeightmap(vx.Picture(), "@scratch/ramp.raw", -11, 2, 8) end,
		message = "number must not be negative" },
	{ name = "a negative bpp", call = function() vx.LoadHeightmap(vx.Picture(), "@scratch/ramp.raw", 11, 2, -8) end,
		message = "number must not be negative" },
	{ name = "a negative excluded value", call = function() vx.NormalizeHeightmap(picture, -1) end,
		message = "number must not be negative" },
	{ name = "a nil picture", call = function() vx.LoadHeightmap(nil, "@scratch/ramp.raw", 11, 2, 8) end,
		message = "Error in LoadHeightmap (arg 1), expected 'vx::Picture &' got 'nil'" },
	{ name = "a nil path", call = function() vx.SaveHeightmap(picture, nil) end,
		message = "Error in SaveHeightmap (arg 2), expected 'char const *' got 'nil'" },
	{ name = "a table for the height", call = function() vx.LoadHeightmap(vx.Picture(), "@scratch/ramp.raw", 11, {}, 8) end,
		message = "Error in LoadHeightmap (arg 4), expected 'unsigned int' got 'table'" },
	{ name = "a path for the picture", call = function() vx.NormalizeHeightmap(vx.NavigationPath(), 0) end,
		message = "Error in NormalizeHeightmap (arg 1), expected 'vx::Picture *' got 'vx::core::NavigationPath *'" },
}, function(case) check.raises(case.message, case.call) end)
