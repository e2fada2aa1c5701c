-- The Lua classes FileDriver and StdFileDriver: construction forms, the sandbox switched by the root
-- path, and the errors of wrong arguments.
local check = require("support.assertions")

local dir = os.tmpname()
os.remove(dir)
assert(os.execute("mkdir " .. dir) == 0)
local fs = vx.Filesystem()
local driver = vx.StdFileDriver(dir, true)
check.equal(fs:Mount(driver, "@t/"), true)
check.equal(vx.StdFileDriver():GetCaps(), vx.StdFileDriver("x"):GetCaps())
check.equal(driver:GetCaps() % 64 >= 32, true) -- CanMkDir
check.equal(fs:StringToFile("@t/inside.txt", "in"), true)
check.equal(fs:StringToFile("@t/../outside.txt", "out"), false)
-- The root alone switches the sandbox off: a climbing path then reaches the parent folder.
driver:SetRootPath(dir .. "/sub")
check.equal(fs:FileToString("@t/../inside.txt"), "in")
driver:SetRootPath(dir .. "/sub", true)
check.equal(fs:FileToString("@t/../inside.txt"), "")
driver:SetRootPath(dir, true)
-- The reading members of every driver
check.equal(driver:FileExists("inside.txt"), true)
check.equal(driver:FileExists("missing"), false)
check.equal(driver:FileToString("inside.txt"), "in")
check.equal(driver:FileHash("inside.txt"), "af10ef20dd9060bbeead0afbc55381a66af442ef")
check.equal(driver:FileHash("missing"), "")
check.equal(driver:MapToAbsolute("inside.txt"), dir .. "/inside.txt")
check.equal(driver:MapToRelative(dir .. "/inside.txt"), "/inside.txt")
check.equal({ driver:IsDir(""), driver:IsDir("inside.txt") }, { true, false })
-- The sandbox holds for reads too: a file beside the root stays out of reach.
local beside = assert(io.open(dir .. "_beside.txt", "w"))
beside:write("secret")
beside:close()
check.equal(driver:FileToString("../" .. dir:match("[^/]+$") .. "_beside.txt"), "")
check.equal(driver:FileExists("../" .. dir:match("[^/]+$") .. "_beside.txt"), false)
os.remove(dir .. "_beside.txt")
check.equal(fs:StringToFile("@t/empty", ""), true)
check.equal(driver:FileHash("empty"), "da39a3ee5e6b4b0d3255bfef95601890afd80709")
check.equal(fs:Delete("@t/empty"), true)
check.equal(fs:Delete("@t/inside.txt"), true)
-- A folder or a FIFO is no file: a reader, if it opens at all, reads nothing and knows no
-- position, and nothing waits for a writer.
assert(os.execute("mkdir " .. dir .. "/folder && mkfifo " .. dir .. "/fifo") == 0)
for _, name in ipairs({ "folder", "fifo" }) do
	check.equal({ fs:Exists("@t/" .. name), fs:FileSize("@t/" .. name), fs:FileToString("@t/" .. name) },
		{ false, 0, "" })
	check.equal(fs:Open("@t/" .. name, vx.ModeWrite), nil)
	local reader = fs:Open("@t/" .. name)
	if reader then
		-- -1 reaches scripts as the largest unsigned 64-bit value
		check.equal({ reader:Tell(), reader:ReadByte(), reader:Seek(0, vx.SeekStart) }, { 2 ^ 64, "\0", 2 ^ 64 })
		fs:Close(reader)
	end
end
check.equal(fs:FileCopy("@t/fifo", "@t/copy"), false)
check.equal(fs:Exists("@t/copy"), false)
os.remove(dir .. "/fifo")
os.remove(dir .. "/folder")
os.remove(dir)

local new_prototypes = "Wrong arguments for overloaded function 'new_StdFileDriver'\n" ..
	"  Possible C/C++ prototypes are:\n" ..
	"    vx::io::CFile::CFile(char const *,bool)\n" ..
	"    vx::io::CFile::CFile(char const *)\n" ..
	"    vx::io::CFile::CFile()\n"
local root_prototypes = "Wrong arguments for overloaded function 'StdFileDriver_SetRootPath'\n" ..
	"  Possible C/C++ prototypes are:\n" ..
	"    vx::io::CFile::SetRootPath(char const *,bool)\n" ..
	"    vx::io::CFile::SetRootPath(char const *)\n"
check.cases({
	{ new_prototypes, function() return vx.StdFileDriver(1, true, 3) end },
	{ root_prototypes, function() return driver:SetRootPath() end },
	{ "Error in vx::io::CFile::CFile (arg 2), expected 'bool' got 'number'", function() return vx.StdFileDriver("a", 1) end },
	{ "Error in vx::io::CFile::CFile (arg 1), expected 'char const *' got 'table'", function() return vx.StdFileDriver({}) end },
	{ "Error in vx::io::Driver::GetCaps expected 1..1 args, got 0", function() return driver.GetCaps() end },
	{ "Error in StdFileDriver_SetRootPath (arg 1), expected 'vx::io::CFile *' got 'vx::io::Memory *'",
	  function() return driver.SetRootPath(vx.MemoryFileDriver(), "a") end },
}, function(case) check.raises_exactly(case[1], case[2]) end)
