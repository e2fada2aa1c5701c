-- The Lua class FileHandle: handles opened through a filesystem on a temporary folder and on
-- memory files, typed values, blobs, positions, the driver it keeps alive, and wrong arguments.
local check = require("support.assertions")

local dir = os.tmpname()
os.remove(dir)
assert(os.execute("mkdir " .. dir) == 0)
local fs = vx.Filesystem()
fs:Mount(vx.StdFileDriver(dir, true), "@t/")
collectgarbage()

-- Typed writes, then reads of the same file.
local out = fs:Open("@t/values.bin", vx.ModeWrite)
check.equal(out:WriteByte("AB"), 1)
check.equal(out:WriteByte(""), 1)
check.equal(out:WriteByte(7), 1)
check.equal(out:WriteShort(-2), 2)
check.equal(out:WriteInt(-70000), 4)
check.equal(out:WriteUnsignedByte(256), 1)
check.equal(out:WriteUnsignedShort(65534), 2)
check.equal(out:WriteUnsignedInt(4000000000), 4)
check.equal(out:WriteFloat(0.1), 4)
local blob = vx.BinaryBlobFromByteArray({ 1, 2, 3 })
blob:SetCursor(1)
check.equal(out:Write(blob), 3) -- the whole content, whatever the cursor
fs:Close(out)
out = nil
collectgarbage()

local input = fs:Open("@t/values.bin")
check.equal(input:GetSize(), 23)
check.equal(input:IsEOF(), false)
check.equal({ input:ReadByte(), input:ReadByte(), input:ReadByte() }, { "A", "\0", "7" })
check.equal({ input:ReadShort(), input:ReadInt(), input:ReadUnsignedByte() }, { -2, -70000, 0 })
check.equal({ input:ReadUnsignedShort(), input:ReadUnsignedInt() }, { 65534, 4000000000 })
check.equal(input:ReadFloat(), 0.10000000149011612)
check.equal(input:Tell(), 20)
local into = vx.BinaryBlob()
into:WriteUnsignedByte(9)
check.equal(input:Read(4, into), 3)
check.equal({ into:GetCursor(), into:GetDataSize() }, { 4, 4 })
check.equal(vx.BinaryBlobToByteArray(into), { 9, 1, 2, 3 })
check.equal(input:IsEOF(), true)
check.equal(input:Read(4, into), 0)
check.equal(input:Rewind(), 0)
check.equal(input:Tell(), 0)
check.equal(input:Seek(3, vx.SeekStart), 0)
check.equal(input:ReadUnsignedShort(), 65534)
check.equal(input:Seek(-2), 0)
check.equal(input:ReadShort(), -2)
check.equal(input:Seek(-1, vx.SeekEnd), 0)
check.equal(input:ReadUnsignedByte(), 3)
check.equal(input:Seek(-100, vx.SeekStart), 2 ^ 64) -- -1 as an unsigned number
check.equal(getmetatable(input:GetDriver()) ~= nil, true)

-- A handle keeps its driver alive when nothing else does.
local memory_fs = vx.Filesystem()
memory_fs:Mount(vx.MemoryFileDriver(), "@m/")
collectgarbage()
memory_fs:StringToFile("@m/x.txt", "xyz")
local kept = memory_fs:Open("@m/x.txt")
memory_fs:UnmountAll()
collectgarbage()
collectgarbage()
check.equal(kept:ReadByte(), "x")
check.equal(kept:GetSize(), 3)
kept = nil
collectgarbage()

-- Missing files, closed handles and the sandbox
check.equal(fs:Open("@t/missing"), nil)
check.equal(fs:Open("@t/../escape.bin", vx.ModeWrite), nil)
check.equal(fs:Open(nil), nil)
check.equal(fs:Open("@t/values.bin", 7) ~= nil, true) -- any other mode writes
fs:Close(input)
fs:Close(input) -- twice changes nothing more
fs:Close(nil)
check.equal(fs:Delete("@t/values.bin"), true)
os.remove(dir)

-- Errors
local open = "Wrong arguments for overloaded function 'Filesystem_Open'\n" ..
	"  Possible C/C++ prototypes are:\n" ..
	"    vx::io::Filesystem::Open(char const *,vx::io::Mode) const\n" ..
	"    vx::io::Filesystem::Open(char const *) const\n"
local seek = "Wrong arguments for overloaded function 'FileHandle_Seek'\n" ..
	"  Possible C/C++ prototypes are:\n" ..
	"    vx::io::Handle::Seek(ptrdiff_t,vx::io::SeekRef)\n" ..
	"    vx::io::Handle::Seek(ptrdiff_t)\n"
memory_fs:Mount(vx.MemoryFileDriver(), "@m/")
memory_fs:StringToFile("@m/y", "y")
local h = memory_fs:Open("@m/y")
check.cases({
	{ open, function() return fs:Open() end },
	{ open, function() return fs:Open("a", 0, 1) end },
	{ seek, function() return h:Seek() end },
	{ "Error in vx::io::Handle::GetSize expected 1..1 args, got 2", function() return h:GetSize(1) end },
	{ "Error in vx::io::Handle::Read expected 3..3 args, got 2", function() return h:Read(1) end },
	{ "Error in vx::io::Handle::Read (arg 3), expected 'vx::BinaryBlob &' got 'nil'", function() return h:Read(1, nil) end },
	{ "Error in vx::io::Handle::Write (arg 2), expected 'vx::BinaryBlob const &' got 'string'", function() return h:Write("x") end },
	{ "Error in vx::io::Handle::WriteShort (arg 2), expected 'short' got 'table'", function() return h:WriteShort({}) end },
	{ "number must not be negative", function() return h:WriteUnsignedByte(-1) end },
	{ "number must not be negative", function() return h:Read(-1, vx.BinaryBlob()) end },
	{ "Error in FileHandle_ReadInt (arg 1), expected 'vx::io::Handle *' got 'vx::BinaryBlob *'", function() return h.ReadInt(vx.BinaryBlob()) end },
	{ "Error in vx::io::Filesystem::Close (arg 2), expected 'vx::io::Handle *' got 'number'", function() return fs:Close(1) end },
}, function(case) check.raises_exactly(case[1], case[2]) end)
check.equal(vx.FileHandle == nil or getmetatable(vx.FileHandle).__call == nil, true) -- handles come from Open only
