-- Pictures saved and loaded back under morvane through the "STB" codec plug-in that sits beside
-- the program, in a temporary folder the script mounts as a writable sandbox.
local check = require("support.assertions")
vx.MountInternalCoreResources()
vx.LoadPlugins()

local dir = os.tmpname()
os.remove(dir)
assert(os.execute("mkdir " .. dir) == 0)
vx.MountFileDriver(vx.StdFileDriver(dir, true), "@t/")

local P = vx.Picture
local p = P(64, 32, P.RGBA8)
p:ClearRGBA(0.2, 0.3, 0.4)
p:SetFillColorRGBA(1, 0.5, 0)
p:DrawCircle(16, 16, 10)
local font = vx.FontEngine()
font:SetSize(14)
p:SetFillColorRGBA(1, 1, 1)
p:DrawText(font, "Vx", 30, 24)

-- Lossless formats give every pixel back; the hash follows.
for _, case in ipairs({ { "drawn.png" }, { "drawn.tga", "format: tga" } }) do
	local path = "@t/" .. case[1]
	check.equal(vx.GetPictureIO():Save(p, path, "STB", case[2]), true, path)
	local q = vx.LoadPicture(path)
	check.equal({ q:GetWidth(), q:GetHeight() }, { 64, 32 }, path)
	check.equal(q:Compare(p), true, path)
	check.equal(vx.ComputePictureAvgHash(q):IsEquivalent(vx.ComputePictureAvgHash(p)), true, path)
end

-- A file that is not a picture, and paths outside the folder, give nothing.
check.equal(vx.GetFilesystem():StringToFile("@t/damaged.png", "\137PNG\r\n\26\n not really"), true)
check.equal(vx.LoadPicture("@t/damaged.png"):GetWidth(), 0)
check.equal(vx.SavePicture(p, "@t/../escaped.png", "STB"), false)
check.equal(vx.SavePicture(p, "@t/sub/none.png", "STB"), false)

os.execute("rm -r " .. dir)
