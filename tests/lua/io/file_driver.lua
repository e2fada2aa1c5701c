-- The members of FileDriver that every driver answers: handles opened and worked on through the
-- driver (and refused when another driver opened them), blobs read and written at their cursor,
-- listings as DirEntry values, whole-file loads and saves, and the errors of wrong arguments.
local check = require("support.assertions")

local dir = os.tmpname()
os.remove(dir)
assert(os.execute("mkdir " .. dir) == 0)
local host = vx.StdFileDriver(dir, true)
local memory = vx.MemoryFileDriver()
local unsigned_failure = 2 ^ 64 -- -1 read as an unsigned 64-bit value

-- The same handle members on host and memory files.
for _, driver in ipairs({ host, memory }) do
	local out = driver:Open("data.bin", vx.ModeWrite)
	local blob = vx.BinaryBlobFromByteArray({ 1, 2, 3, 4, 5 })
	blob:SetCursor(1)
	check.equal(driver:Write(out, blob, 2 ^ 64), 4) -- from the cursor to the data size
	check.equal(blob:GetCursor(), 1)
	blob:SetCursor(5)
	check.equal(driver:Write(out, blob, 3), 0) -- the cursor at the data size writes nothing
	check.equal(driver:Tell(out), 4)
	driver:Close(out)
	check.equal(driver:Tell(out), unsigned_failure) -- closed: the handle object stays, its file is gone
	check.equal(driver:Write(out, blob, 1), 0)
	out = nil

	local input = driver:Open("data.bin")
	local into = vx.BinaryBlob()
	into:WriteUnsignedByte(9)
	check.equal(driver:Read(input, into, 2), 2)
	check.equal({ into:GetCursor(), into:GetDataSize() }, { 1, 1 }) -- the script commits the bytes
	check.equal(into:Commit(2), true)
	check.equal(vx.BinaryBlobToByteArray(into), { 9, 2, 3 })
	check.equal(driver:Seek(input, 1, vx.SeekStart), 0)
	check.equal(driver:Seek(input, 1), 0)
	check.equal(driver:Tell(input), 2)
	check.equal(input:ReadUnsignedByte(), 4)
	check.equal(driver:Seek(input, -1, vx.SeekEnd), 0)
	check.equal(input:ReadUnsignedByte(), 5)
	check.equal(driver:Read(input, into, 1), 0) -- at the end
	check.equal(driver:Seek(input, 0, vx.SeekStart), 0)
	for _, size in ipairs({ 2 ^ 32, 2 ^ 40, 2 ^ 64 }) do -- past the blob's 32-bit room: nothing read
		check.equal(driver:Read(input, into, size), 0)
	end
	check.equal(driver:Tell(input), 0)
	if driver == host then check.equal(driver:Seek(input, -100, vx.SeekStart), unsigned_failure) end
	check.equal(driver:Read(nil, into, 1), 0)
	check.equal({ driver:Tell(nil), driver:Seek(nil, 0) }, { unsigned_failure, unsigned_failure })
	driver:Close(nil)
	driver:Close(input)
	check.equal(driver:Open("missing.bin"), nil)
	check.equal(driver:Open(nil), nil)
	check.equal(driver:Delete("data.bin"), true)
	check.equal(driver:Delete("data.bin"), false)
end

-- A handle belongs to the driver that opened it: any other driver refuses it, whatever its kind,
-- and the handle stays whole for its own driver.
do
	check.equal(host:FileSave("own.bin", vx.BinaryBlobFromByteArray({ 7, 8 })), true)
	check.equal(memory:FileSave("own.bin", vx.BinaryBlobFromByteArray({ 7, 8 })), true)
	local other_host = vx.StdFileDriver(dir, true)
	local blob = vx.BinaryBlobFromByteArray({ 1 })
	for _, pair in ipairs({ { host, memory }, { memory, host }, { host, other_host } }) do
		local owner, stranger = pair[1], pair[2]
		local handle = owner:Open("own.bin")
		check.equal(stranger:Tell(handle), unsigned_failure)
		check.equal(stranger:Seek(handle, 1, vx.SeekStart), unsigned_failure)
		check.equal(stranger:Read(handle, blob, 1), 0)
		check.equal(stranger:Write(handle, blob, 1), 0)
		stranger:Close(handle)
		check.equal(owner:Tell(handle), 0)
		check.equal(handle:ReadUnsignedByte(), 7)
		owner:Close(handle)
	end
	-- A handle opened through a filesystem is its driver's own.
	local fs = vx.Filesystem()
	fs:Mount(memory, "@m/")
	local handle = fs:Open("@m/own.bin")
	check.equal(memory:Seek(handle, 1, vx.SeekStart), 0)
	check.equal(handle:ReadUnsignedByte(), 8)
	check.equal(host:Tell(handle), unsigned_failure)
	fs:Close(handle)
	fs:UnmountAll()
	check.equal(memory:Delete("own.bin"), true)
end

-- Whole files.
do
	local blob = vx.BinaryBlobFromByteArray({ 65, 0, 66 })
	blob:SetCursor(2)
	check.equal(host:FileSave("whole.bin", blob), true) -- every byte, whatever the cursor
	local ok, loaded = host:FileLoad("whole.bin")
	check.equal({ ok, loaded:GetCursor(), loaded:GetDataSize() }, { true, 0, 3 })
	check.equal(vx.BinaryBlobToByteArray(loaded), { 65, 0, 66 })
	check.equal(host:FileToString("whole.bin"), "A")
	ok, loaded = memory:FileLoad("missing")
	check.equal({ ok, loaded:GetDataSize() }, { false, 0 })
	check.equal(host:Delete("whole.bin"), true)
	check.equal(host:Delete("own.bin"), true)
end

-- Listings: only the host-file driver lists; each entry is a copy owned by its value.
do
	check.equal(host:MkDir("sub"), true)
	check.equal(host:MkDir("sub"), false)
	check.equal(host:IsDir("sub"), true)
	check.equal(host:FileSave("b.txt", vx.BinaryBlob()), true)
	check.equal(host:FileSave("a.txt", vx.BinaryBlob()), true)
	local function listed(...)
		local ok, entries = host:Dir(...)
		local names = {}
		for i, entry in ipairs(entries) do names[i] = entry:GetName() .. ":" .. entry:GetType() end
		return ok, table.concat(names, " ")
	end
	local cases = {
		{ { "", "*" }, true, "a.txt:1 b.txt:1 sub:2" },
		{ { "", "*.*", vx.DirEntry_All }, true, "a.txt:1 b.txt:1 sub:2" },
		{ { "", "*", vx.DirEntry_Directory }, true, "sub:2" },
		{ { "", "*", vx.DirEntry.File }, true, "a.txt:1 b.txt:1" },
		{ { "", "a*" }, true, "a.txt:1" },
		{ { "", "*", vx.DirEntry_Invalid }, true, "" },
		{ { "", "*", 99 }, true, "" },
		{ { "sub", "*" }, true, "" },
		{ { "missing", "*" }, false, "" },
		{ { "../", "*" }, false, "" },
	}
	for i, case in ipairs(cases) do
		local ok, names = listed(unpack(case[1]))
		check.equal({ ok, names }, { case[2], case[3] }, "listing " .. i)
	end
	check.equal({ listed("", nil) }, { true, "" }) -- no wildcard matches nothing
	local ok, entries = memory:Dir("", "*")
	check.equal({ ok, #entries }, { false, 0 })
	local _, kept = host:Dir("", "a*")
	collectgarbage()
	check.equal(kept[1]:GetName(), "a.txt")
	check.cases({
		{ "Error in vx::io::DirEntry::GetName expected 1..1 args, got 0", function() return kept[1].GetName() end },
		{ "Error in vx::io::DirEntry::GetType expected 1..1 args, got 2", function() return kept[1]:GetType(1) end },
		{ "Error in vx::io::DirEntry::GetType (arg 1), expected 'vx::io::DirEntry const *' got 'nil'",
		  function() return kept[1].GetType(nil) end },
		{ "Error in DirEntry_GetName (arg 1), expected 'vx::io::DirEntry *' got 'vx::io::Memory *'",
		  function() return kept[1].GetName(memory) end },
	}, function(case) check.raises_exactly(case[1], case[2]) end)
	check.equal({ vx.DirEntry.Invalid, vx.DirEntry.File, vx.DirEntry.Directory, vx.DirEntry.All }, { 0, 1, 2, 3 })
	check.equal({ vx.DirEntry_Invalid, vx.DirEntry_File, vx.DirEntry_Directory, vx.DirEntry_All }, { 0, 1, 2, 3 })
	check.equal(getmetatable(vx.DirEntryVector()) ~= nil, true)
	check.equal(vx.DirEntry.new, nil) -- no constructor
	check.equal(pcall(vx.DirEntry), false)
	check.equal(host:Delete("a.txt") and host:Delete("b.txt"), true)
	assert(os.execute("rmdir " .. dir .. "/sub") == 0)
end

-- Table of contents of memory files, in creation order.
do
	local toc_driver = vx.MemoryFileDriver()
	check.equal(toc_driver:GetToc(), {})
	check.equal(toc_driver:FileSave("z", vx.BinaryBlob()), true)
	check.equal(toc_driver:FileSave("a", vx.BinaryBlob()), true)
	check.equal(toc_driver:FileSave("z", vx.BinaryBlob()), true)
	check.equal(toc_driver:GetToc(), { "z", "a" })
end

-- GetDriver gives a value that keeps the driver alive on its own.
do
	local fs = vx.Filesystem()
	fs:Mount(vx.MemoryFileDriver(), "@m/")
	fs:StringToFile("@m/k.txt", "kept")
	local handle = fs:Open("@m/k.txt")
	local driver = handle:GetDriver()
	fs:UnmountAll()
	handle = nil
	collectgarbage()
	collectgarbage()
	check.equal(driver:FileToString("k.txt"), "kept")
	check.equal(driver:GetCaps(), 15)
end

os.remove(dir)

local open_prototypes = "Wrong arguments for overloaded function 'FileDriver_Open'\n" ..
	"  Possible C/C++ prototypes are:\n" ..
	"    vx::io::Driver::Open(char const *,vx::io::Mode)\n" ..
	"    vx::io::Driver::Open(char const *)\n"
local seek_prototypes = "Wrong arguments for overloaded function 'FileDriver_Seek'\n" ..
	"  Possible C/C++ prototypes are:\n" ..
	"    vx::io::Driver::Seek(vx::io::Handle *,ptrdiff_t,vx::io::SeekRef)\n" ..
	"    vx::io::Driver::Seek(vx::io::Handle *,ptrdiff_t)\n"
local dir_prototypes = "Wrong arguments for overloaded function 'FileDriver_Dir'\n" ..
	"  Possible C/C++ prototypes are:\n" ..
	"    vx::io::Driver::Dir(char const *,char const *,vx::vector< vx::io::DirEntry > &,vx::io::DirEntry::Type)\n" ..
	"    vx::io::Driver::Dir(char const *,char const *,vx::vector< vx::io::DirEntry > &)\n"
local blob = vx.BinaryBlob()
local entry = select(2, host:Dir("", "*"))[1] -- the folder is gone: no entry
check.equal(entry, nil)
check.cases({
	{ open_prototypes, function() return memory:Open() end },
	{ seek_prototypes, function() return memory:Seek(nil) end },
	{ dir_prototypes, function() return memory:Dir("") end },
	{ "Error in vx::io::Driver::Close expected 2..2 args, got 1", function() return memory:Close() end },
	{ "Error in vx::io::Driver::Tell expected 2..2 args, got 3", function() return memory:Tell(nil, 1) end },
	{ "Error in vx::io::Driver::Read expected 4..4 args, got 3", function() return memory:Read(nil, blob) end },
	{ "Error in vx::io::Driver::Write expected 4..4 args, got 2", function() return memory:Write(nil) end },
	{ "Error in vx::io::Driver::FileSave expected 3..3 args, got 2", function() return memory:FileSave("a") end },
	{ "Error in vx::io::Driver::Delete expected 2..2 args, got 1", function() return memory:Delete() end },
	{ "Error in vx::io::Driver::MkDir expected 2..2 args, got 1", function() return memory:MkDir() end },
	{ "Error in vx::io::Driver::FileLoad expected 2..2 args, got 3", function() return memory:FileLoad("a", 1) end },
	{ "Error in vx::io::Memory::GetToc expected 1..1 args, got 2", function() return memory:GetToc(1) end },
	{ "Error in vx::vector< vx::io::DirEntry >::vector expected 0..0 args, got 1", function() return vx.DirEntryVector(1) end },
	{ "Error in vx::io::Driver::Read (arg 4), expected 'size_t' got 'string'", function() return memory:Read(nil, blob, "x") end },
	{ "Error in vx::io::Driver::Read (arg 3), expected 'vx::BinaryBlob &' got 'nil'", function() return memory:Read(nil, nil, 1) end },
	{ "Error in vx::io::Driver::Write (arg 3), expected 'vx::BinaryBlob const &' got 'number'", function() return memory:Write(nil, 1, 1) end },
	{ "Error in vx::io::Driver::Tell (arg 2), expected 'vx::io::Handle *' got 'number'", function() return memory:Tell(1) end },
	{ "Error in vx::io::Driver::Open (arg 3), expected 'vx::io::Mode' got 'string'", function() return memory:Open("a", "w") end },
	{ "Error in vx::io::Driver::Dir (arg 4), expected 'vx::io::DirEntry::Type' got 'table'", function() return memory:Dir("", "*", {}) end },
	{ "Error in vx::io::Driver::Close (arg 1), expected 'vx::io::Driver *' got 'nil'", function() return memory.Close(nil, nil) end },
	{ "Error in FileDriver_Tell (arg 2), expected 'vx::io::Handle *' got 'vx::BinaryBlob *'", function() return memory:Tell(blob) end },
	{ "Error in FileDriver_Read (arg 3), expected 'vx::BinaryBlob *' got 'vx::io::Memory *'", function() return memory:Read(nil, memory, 1) end },
	{ "Error in MemoryFileDriver_GetToc (arg 1), expected 'vx::io::Memory *' got 'vx::io::CFile *'", function() return memory.GetToc(host) end },
	{ "number must not be negative", function() return memory:Read(nil, blob, -1) end },
	{ "number must not be negative", function() return memory:Write(nil, blob, -1) end },
}, function(case) check.raises(case[1], case[2]) end)
