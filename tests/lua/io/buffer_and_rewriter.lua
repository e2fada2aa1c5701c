-- The Lua classes BufferFileDriver and Rewriter: drivers over another driver, which they keep alive;
-- buffer sizes checked and capped; paths put into a pattern; and the errors of wrong arguments.
local check = require("support.assertions")

local function bytes_of(text)
	local list = {}
	for i = 1, #text do list[i] = text:byte(i) end
	return list
end

-- Both wrap any driver, answer its capabilities and outlive the script's value of it.
do
	local memory = vx.MemoryFileDriver()
	memory:FileSave("data/file.txt", vx.BinaryBlobFromByteArray(bytes_of("0123456789")))
	local buffered = vx.BufferFileDriver(memory, 4)
	local rewriter = vx.Rewriter(memory, "data/%path%")
	local over_host = vx.BufferFileDriver(vx.StdFileDriver())
	check.equal({ buffered:GetCaps(), rewriter:GetCaps(), over_host:GetCaps() }, { 15, 15, vx.StdFileDriver():GetCaps() })
	memory = nil
	collectgarbage()
	collectgarbage()
	check.equal(rewriter:FileToString("file.txt"), "0123456789")
	check.equal(buffered:FileToString("data/file.txt"), "0123456789")

	-- Reads served from the buffer, in windows of 4 bytes, and seeks within and past them.
	local handle = buffered:Open("data/file.txt")
	check.equal(handle:ReadByte(), "0")
	check.equal(buffered:Seek(handle, 5, vx.SeekStart), 0)
	local blob = vx.BinaryBlob()
	check.equal(buffered:Read(handle, blob, 100), 5)
	check.equal(blob:Commit(5), true)
	check.equal(vx.BinaryBlobToByteArray(blob), bytes_of("56789"))
	check.equal(buffered:Tell(handle), 10)
	check.equal(rewriter:Tell(handle), 2 ^ 64) -- a buffered handle is the buffer's own

	-- The rewriter's handles are the inner driver's own: it works on them, as the inner driver does.
	local rewritten = rewriter:Open("file.txt")
	check.equal(rewriter:Seek(rewritten, 2, vx.SeekStart), 0)
	check.equal(rewriter:Tell(rewritten), 2)
	check.equal(rewritten:GetDriver():Tell(rewritten), 2)
	check.equal(buffered:Tell(rewritten), 2 ^ 64)
	check.equal(rewriter:Write(rewritten, blob, 1), 0) -- opened for reading
	rewriter:Close(rewritten)
	check.equal(rewritten:Tell(), 2 ^ 64)
	local out = rewriter:Open("new.txt", vx.ModeWrite)
	local letter = vx.BinaryBlobFromByteArray({ 65 })
	letter:SetCursor(0)
	check.equal(rewriter:Write(out, letter, 1), 1)
	rewriter:Close(out)
	check.equal(rewritten:GetDriver():FileToString("data/new.txt"), "A")
	check.equal(rewriter:Delete("new.txt"), true)
	check.equal(rewriter:MapToAbsolute("x"), "x")
end

-- Mounted, a buffer over a rewriter over host files keeps the chain alive.
do
	local dir = os.tmpname()
	os.remove(dir)
	assert(os.execute("mkdir -p " .. dir .. "/assets") == 0)
	local file = assert(io.open(dir .. "/assets/a.txt", "w"))
	file:write("host text")
	file:close()
	local fs = vx.Filesystem()
	check.equal(fs:Mount(vx.BufferFileDriver(vx.Rewriter(vx.StdFileDriver(dir, true), "assets/%path%"), 2, 2), "@b/"), true)
	collectgarbage()
	collectgarbage()
	check.equal(fs:FileToString("@b/a.txt"), "host text")
	check.equal(fs:FileToString("@b/../a.txt"), "") -- the sandbox below holds
	fs:UnmountAll()
	os.remove(dir .. "/assets/a.txt")
	os.remove(dir .. "/assets")
	os.remove(dir)
end

-- Sizes: refused when negative, capped at 16 MiB, and never cut to 32 bits.
for _, sizes in ipairs({ { 100 * 2 ^ 20 }, { 2 ^ 32 + 1, 2 ^ 40 }, { 0, 0 }, { 1, 2 ^ 64 } }) do
	local driver = vx.BufferFileDriver(vx.MemoryFileDriver(), unpack(sizes))
	driver:FileSave("x", vx.BinaryBlobFromByteArray({ 1, 2 }))
	check.equal(driver:FileToString("x"), "\1\2")
end

-- No inner driver, no driver.
check.equal({ vx.BufferFileDriver(nil), vx.Rewriter(nil, "%path%") }, {})
check.equal(vx.Rewriter(vx.MemoryFileDriver(), nil):GetCaps(), 15)

local memory = vx.MemoryFileDriver()
local buffer_prototypes = "Wrong arguments for overloaded function 'new_BufferFileDriver'\n" ..
	"  Possible C/C++ prototypes are:\n" ..
	"    vx::io::Buffer::Buffer(vx::io::Driver *,size_t,size_t)\n" ..
	"    vx::io::Buffer::Buffer(vx::io::Driver *,size_t)\n" ..
	"    vx::io::Buffer::Buffer(vx::io::Driver *)\n"
check.cases({
	{ buffer_prototypes, function() return vx.BufferFileDriver() end },
	{ buffer_prototypes, function() return vx.BufferFileDriver(memory, 1, 1, 1) end },
	{ "Error in vx::io::Rewriter::Rewriter expected 2..2 args, got 1", function() return vx.Rewriter(memory) end },
	{ "Error in vx::io::Buffer::Buffer (arg 2), expected 'size_t' got 'string'", function() return vx.BufferFileDriver(memory, "x") end },
	{ "Error in vx::io::Buffer::Buffer (arg 1), expected 'vx::io::Driver *' got 'number'", function() return vx.BufferFileDriver(1) end },
	{ "Error in vx::io::Rewriter::Rewriter (arg 2), expected 'char const *' got 'table'", function() return vx.Rewriter(memory, {}) end },
	{ "Error in new_BufferFileDriver (arg 1), expected 'vx::io::Driver *' got 'vx::BinaryBlob *'", function() return vx.BufferFileDriver(vx.BinaryBlob()) end },
	{ "Error in new_Rewriter (arg 1), expected 'vx::io::Driver *' got 'vx::BinaryBlob *'", function() return vx.Rewriter(vx.BinaryBlob(), "") end },
}, function(case) check.raises_exactly(case[1], case[2]) end)
check.cases({
	function() return vx.BufferFileDriver(memory, -1) end,
	function() return vx.BufferFileDriver(memory, 1, -1) end,
}, function(case) check.raises("number must not be negative", case) end)
