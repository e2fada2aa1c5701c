-- Pictures saved as PNG and TGA through the "STB" codec (the plug-in beside the program) into a
-- folder the script mounts, and loaded back pixel for pixel; saving where no folder is mounted
-- fails.
local check = require("support.assertions")
local P = vx.Picture

vx.LoadPlugins()
local dir = os.tmpname()
os.remove(dir)
assert(os.execute("mkdir " .. dir) == 0)
local folder = vx.StdFileDriver(dir, true)
vx.MountFileDriver(folder, "@w/")

local function pixels(picture)
	local out = {}
	for y = 0, picture:GetHeight() - 1 do
		for x = 0, picture:GetWidth() - 1 do
			local c = picture:GetPixelRGBA(x, y)
			out[#out + 1] = string.format("%d,%d,%d,%d", c.x * 255 + 0.5, c.y * 255 + 0.5, c.z * 255 + 0.5, c.w * 255 + 0.5)
		end
	end
	return table.concat(out, " ")
end

local cases = {
	{ format = P.RGBA8, save = function(p, path) return vx.SavePicture(p, path, "STB") end },
	{ format = P.RGB8, save = function(p, path) return vx.GetPictureIO():Save(p, path, "STB") end },
	{ format = P.Gray8, save = function(p, path) return vx.SavePicture(p, path, "STB", "") end },
}
for i, case in ipairs(cases) do
	local picture = P(5, 3, case.format)
	picture:ClearRGBA(0.2, 0.4, 0.6, 1)
	picture:PutPixelRGBA(0, 0, 1, 0, 0, 1)
	picture:PutPixelRGBA(4, 2, 0, 0, 1, 0.5)
	picture:PutPixelRGBA(2, 1, 1, 1, 1, 0)
	local path = "@w/picture" .. i .. ".png"
	check.equal(case.save(picture, path), true, "saved " .. i)
	local file = assert(io.open(dir .. "/picture" .. i .. ".png", "rb"))
	check.equal(file:read(8), "\137PNG\r\n\26\n", "a PNG file " .. i)
	file:close()
	local back = vx.LoadPicture(path)
	check.equal(back:get_refcount(), 1, "the script holds the loaded picture " .. i)
	check.equal({ back:GetWidth(), back:GetHeight(), back:GetFormat() }, { 5, 3, case.format }, "size " .. i)
	check.equal(pixels(back), pixels(picture), "pixels " .. i)
	local loaded = P()
	check.equal(vx.GetPictureIO():Load(loaded, path), true)
	check.equal(pixels(loaded), pixels(picture), "pixels through the registry " .. i)
	check.equal(folder:Delete("picture" .. i .. ".png"), true)
end

-- Nothing mounted there, or a folder that refuses the path: no file, false.
check.equal(vx.SavePicture(P(2, 2, P.RGB8), "@nowhere/a.png", "STB"), false)
check.equal(vx.SavePicture(P(2, 2, P.RGB8), "@w/../escape.png", "STB"), false)
check.equal(io.open(dir .. "/../escape.png", "rb"), nil)
check.equal(vx.LoadPicture("@w/missing.png"):GetWidth(), 0)

-- A drawn picture with shapes and text, through PNG and TGA: every pixel and the hash come back.
vx.MountInternalCoreResources()
local drawn = P(64, 32, P.RGBA8)
drawn:ClearRGBA(0.2, 0.3, 0.4)
drawn:SetFillColorRGBA(1, 0.5, 0)
drawn:DrawCircle(16, 16, 10)
local font = vx.FontEngine()
font:SetSize(14)
drawn:SetFillColorRGBA(1, 1, 1)
drawn:DrawText(font, "Vx", 30, 24)
for _, case in ipairs({ { "drawn.png" }, { "drawn.tga", "format: tga" } }) do
	local path = "@w/" .. case[1]
	check.equal(vx.GetPictureIO():Save(drawn, path, "STB", case[2]), true, path)
	local q = vx.LoadPicture(path)
	check.equal({ q:GetWidth(), q:GetHeight() }, { 64, 32 }, path)
	check.equal(q:Compare(drawn), true, path)
	check.equal(vx.ComputePictureAvgHash(q):IsEquivalent(vx.ComputePictureAvgHash(drawn)), true, path)
	check.equal(folder:Delete(case[1]), true)
end

-- Without a format in the parameters the file type follows the path's extension (in any case),
-- and only a path naming none gets the default: PNG, or Radiance HDR for a float picture.
local float_picture = P(2, 2, P.RGBF)
float_picture:ClearRGBA(0.5, 0.25, 1)
check.cases({
	{ name = "a.jpg", picture = drawn, head = "\255\216" },
	{ name = "a.JPEG", picture = drawn, head = "\255\216" },
	{ name = "b.png", picture = float_picture, head = "\137PNG" },
	{ name = "c.bmp", picture = drawn, head = "BM" },
	{ name = "d.hdr", picture = drawn, head = "#?RA" },
	{ name = "e.tga", picture = drawn, parameters = "format: png", head = "\137PNG" },
	{ name = "f.txt", picture = drawn, head = "\137PNG" },
	{ name = "g", picture = float_picture, head = "#?RA" },
}, function(case)
	check.equal(vx.SavePicture(case.picture, "@w/" .. case.name, "STB", case.parameters), true, case.name)
	local file = assert(io.open(dir .. "/" .. case.name, "rb"))
	check.equal(file:read(#case.head), case.head, case.name)
	file:close()
	check.equal(folder:Delete(case.name), true)
end)

-- A file that is not a picture loads empty; a folder that does not exist takes no file.
check.equal(vx.GetFilesystem():StringToFile("@w/damaged.png", "\137PNG\r\n\26\n not really"), true)
check.equal(vx.LoadPicture("@w/damaged.png"):GetWidth(), 0)
check.equal(folder:Delete("damaged.png"), true)
check.equal(vx.SavePicture(drawn, "@w/sub/none.png", "STB"), false)

vx.UnmountFileDriver(folder)
os.remove(dir)
