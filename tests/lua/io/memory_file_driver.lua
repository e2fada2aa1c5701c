-- The Lua class MemoryFileDriver: files that live as long as the driver, mounted or not.
local check = require("support.assertions")

local fs = vx.Filesystem()
do
	local memory = vx.MemoryFileDriver()
	check.equal(memory:GetCaps(), 15)
	check.equal(vx.IsCaseSensitive + vx.CanRead + vx.CanWrite + vx.CanSeek, 15)
	check.equal({ vx.CanDelete, vx.CanMkDir }, { 16, 32 })
	check.equal(fs:Mount(memory, "@m/"), true)
end
collectgarbage()
collectgarbage()
-- The mount holds the driver: its files stay while it is mounted.
check.equal(fs:StringToFile("@m/a.txt", "abc"), true)
collectgarbage()
check.equal(fs:FileToString("@m/a.txt"), "abc")
local ok, blob = fs:FileLoad("@m/a.txt")
check.equal({ ok, blob:ReadUnsignedByte() }, { true, 97 })
check.equal(fs:Delete("@m/a.txt"), true)
check.equal(fs:Exists("@m/a.txt"), false)
fs:UnmountAll()
collectgarbage()
check.raises_exactly("Error in vx::io::Memory::Memory expected 0..0 args, got 1", function() return vx.MemoryFileDriver(1) end)
