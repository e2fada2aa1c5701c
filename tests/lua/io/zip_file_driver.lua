-- The Lua class ZipFileDriver: archives made by the test, read through handles of memory and host
-- files; stored, deflated and encrypted entries; the archive handle taken over by the driver; the
-- driver kept alive by its mounts; and the errors of wrong arguments.
local check = require("support.assertions")
local zip_archive = require("support.zip_archive")

local long = string.rep("0123456789abcdef", 5000) -- more than one deflate block
local archive = zip_archive.build({
	{ name = "stored.txt", data = "hello stored" },
	{ name = "dir/deflated.txt", data = long, method = "deflate" },
	{ name = "empty.txt", data = "" },
	{ name = "secret.txt", data = "for the password", method = "deflate", password = "pw" },
	{ name = "sealed.txt", data = "stored secret", password = "pw" },
})

local function bytes_of(text)
	local list = {}
	for i = 1, #text do list[i] = text:byte(i) end
	return list
end
local function text_of(blob)
	local chars = {}
	for i, byte in ipairs(vx.BinaryBlobToByteArray(blob)) do chars[i] = string.char(byte) end
	return table.concat(chars)
end

local memory = vx.MemoryFileDriver()
check.equal(memory:FileSave("a.zip", vx.BinaryBlobFromByteArray(bytes_of(archive))), true)
check.equal(memory:FileSave("plain.txt", vx.BinaryBlobFromByteArray(bytes_of("not an archive"))), true)

-- Reading entries of every kind.
local archive_handle = memory:Open("a.zip")
local zip = vx.ZipFileDriver(archive_handle, "pw")
check.equal(zip:GetCaps(), 11)
check.equal(vx.IsCaseSensitive + vx.CanRead + vx.CanSeek, 11)
local entries = {
	{ "stored.txt", "hello stored" },
	{ "dir/deflated.txt", long },
	{ "empty.txt", "" },
	{ "secret.txt", "for the password" },
	{ "sealed.txt", "stored secret" },
}
for _, case in ipairs(entries) do
	local ok, blob = zip:FileLoad(case[1])
	check.equal({ ok, blob:GetDataSize() }, { true, #case[2] }, case[1])
	check.equal(text_of(blob) == case[2], true, case[1])
	check.equal(zip:FileExists(case[1]), true, case[1])
end
check.equal(zip:FileHash("stored.txt"), memory:FileSave("h", vx.BinaryBlobFromByteArray(bytes_of("hello stored")))
	and memory:FileHash("h"))
check.equal({ zip:FileExists("missing"), zip:FileExists("STORED.TXT") }, { false, false })
check.equal({ zip:MapToAbsolute("a/b"), zip:MapToRelative("a/b") }, { "a/b", "a/b" })

-- Handles of entries: reads and seeks through the driver and the handle; never a write.
do
	local handle = zip:Open("dir/deflated.txt")
	check.equal(handle:GetSize(), #long)
	check.equal(zip:Seek(handle, 16 * 4000 + 10, vx.SeekStart), 0)
	check.equal(handle:ReadByte(), "a")
	check.equal(zip:Tell(handle), 16 * 4000 + 11)
	local blob = vx.BinaryBlob()
	check.equal(zip:Read(handle, blob, 5), 5)
	check.equal(blob:Commit(5), true)
	check.equal(text_of(blob), "bcdef")
	check.equal(zip:Write(handle, blob, 5), 0)
	check.equal(handle:WriteByte("x"), 0)
	-- A handle of another driver is refused; the entry handle is refused by the memory driver.
	local other = memory:Open("plain.txt")
	check.equal(zip:Tell(other), 2 ^ 64)
	check.equal(memory:Tell(handle), 2 ^ 64)
	check.equal(zip:Read(other, blob, 1), 0)
	zip:Close(other)
	check.equal(other:ReadByte(), "n")
	zip:Close(handle)
	check.equal(handle:Tell(), 2 ^ 64)
	check.equal(zip:Open("stored.txt", vx.ModeWrite), nil)
	check.equal({ zip:Delete("stored.txt"), zip:MkDir("x"), zip:IsDir("dir") }, { false, false, false })
	local listed, list = zip:Dir("", "*")
	check.equal({ listed, #list }, { false, 0 })
end

-- A compressed entry read whole in one read, then again after a seek back.
do
	local handle = zip:Open("dir/deflated.txt")
	local blob = vx.BinaryBlob()
	check.equal(zip:Read(handle, blob, #long + 100), #long)
	check.equal(blob:Commit(#long), true)
	check.equal(text_of(blob) == long, true)
	check.equal({ zip:Tell(handle), handle:IsEOF() }, { #long, true })
	check.equal(zip:Seek(handle, 16 * 100 + 3, vx.SeekStart), 0)
	check.equal(handle:ReadByte(), "3")
	zip:Close(handle)
end

-- A compressed entry whose data is damaged opens, and every read of it gives nothing.
do
	local intact = zip_archive.build({ { name = "d.txt", data = long, method = "deflate" } })
	local at = 30 + #"d.txt" + 100 -- inside the entry's data
	local damaged = intact:sub(1, at - 1) .. string.char(bit.bxor(intact:byte(at), 1)) .. intact:sub(at + 1)
	local holder = vx.MemoryFileDriver()
	holder:FileSave("d.zip", vx.BinaryBlobFromByteArray(bytes_of(damaged)))
	local broken = vx.ZipFileDriver(holder:Open("d.zip"))
	check.equal(broken:FileExists("d.txt"), true)
	check.equal(broken:FileLoad("d.txt"), false)
	check.equal({ broken:FileToString("d.txt"), broken:FileHash("d.txt") }, { "", "" })
	local handle = broken:Open("d.txt")
	check.equal(broken:Read(handle, vx.BinaryBlob(), #long), 0)
	check.equal(broken:Seek(handle, 0, vx.SeekStart), 2 ^ 64) -- -1 as an unsigned number
	check.equal(broken:Read(handle, vx.BinaryBlob(), 10), 0)
	-- A loop reading until the end ends.
	check.equal({ broken:Tell(handle), handle:IsEOF() }, { 2 ^ 64, true })
	broken:Close(handle)
end

-- The driver owns the archive handle: the script's value of it is emptied, so that it can neither
-- close the archive under the driver nor reach it after the driver deleted it.
check.raises("vx::io::Handle", function() return archive_handle:Tell() end)
archive_handle = nil
memory = nil -- the archive handle keeps its driver
collectgarbage()
collectgarbage()
check.equal(zip:FileToString("stored.txt"), "hello stored")

-- Passwords: none or a wrong one refuses encrypted entries (never hands out ciphertext).
local source = vx.MemoryFileDriver()
source:FileSave("a.zip", vx.BinaryBlobFromByteArray(bytes_of(archive)))
source:FileSave("plain.txt", vx.BinaryBlobFromByteArray(bytes_of("not an archive")))
for _, password in ipairs({ "no" }) do
	local locked = vx.ZipFileDriver(source:Open("a.zip"), password)
	check.equal({ locked:FileToString("secret.txt"), locked:FileToString("sealed.txt") }, { "", "" })
	check.equal(locked:FileToString("stored.txt"), "hello stored")
end
local unlocked = vx.ZipFileDriver(source:Open("a.zip"))
check.equal({ unlocked:FileExists("secret.txt"), unlocked:FileToString("stored.txt") }, { false, "hello stored" })

-- SetArchive: another archive, none, or one that is not an archive.
do
	local replaceable = vx.ZipFileDriver(nil)
	check.equal(replaceable:FileExists("stored.txt"), false)
	check.equal(replaceable:SetArchive(source:Open("a.zip"), "pw"), true)
	check.equal(replaceable:FileToString("secret.txt"), "for the password")
	check.equal(replaceable:SetArchive(nil), true)
	check.equal(replaceable:FileExists("stored.txt"), false)
	local plain = source:Open("plain.txt")
	check.equal(replaceable:SetArchive(plain), false)
	check.raises("vx::io::Handle", function() return plain:Tell() end) -- taken all the same
	check.equal(replaceable:SetArchive(source:Open("a.zip")), true)
	-- Refused while one of its files is open: the handle given is taken and deleted, the archive kept.
	local open = replaceable:Open("stored.txt")
	local refused = source:Open("a.zip")
	check.equal(replaceable:SetArchive(refused), false)
	check.raises("vx::io::Handle", function() return refused:Tell() end)
	check.equal(open:ReadByte(), "h")
	open = nil
	collectgarbage()
	check.equal(replaceable:FileToString("stored.txt"), "hello stored")
	-- An entry of its own archive cannot become its archive while it is open.
	local own = replaceable:Open("stored.txt")
	check.equal(replaceable:SetArchive(own), false)
	check.equal(replaceable:FileToString("stored.txt"), "hello stored")
	-- A refused argument leaves the handle with the script.
	local kept = source:Open("a.zip")
	check.raises("expected 'char const *' got 'table'", function() return replaceable:SetArchive(kept, {}) end)
	check.equal(kept:Tell(), 0)
end

-- An archive that is itself an entry of an archive, and a driver kept alive by its mount only.
do
	local outer = zip_archive.build({ { name = "inner.zip", data = archive } })
	local holder = vx.MemoryFileDriver()
	holder:FileSave("outer.zip", vx.BinaryBlobFromByteArray(bytes_of(outer)))
	local outer_zip = vx.ZipFileDriver(holder:Open("outer.zip"))
	local fs = vx.Filesystem()
	check.equal(fs:Mount(vx.ZipFileDriver(outer_zip:Open("inner.zip"), "pw"), "@z/"), true)
	holder, outer_zip = nil, nil
	collectgarbage()
	collectgarbage()
	check.equal(fs:FileToString("@z/secret.txt"), "for the password")
	check.equal(fs:FileSize("@z/dir/deflated.txt"), #long)
	fs:UnmountAll()
end

-- An archive on the host, read through a host handle.
do
	local dir = os.tmpname()
	os.remove(dir)
	assert(os.execute("mkdir " .. dir) == 0)
	local file = assert(io.open(dir .. "/a.zip", "wb"))
	file:write(archive)
	file:close()
	local host_zip = vx.ZipFileDriver(vx.StdFileDriver(dir, true):Open("a.zip"))
	collectgarbage()
	check.equal(#host_zip:FileToString("dir/deflated.txt"), #long)
	host_zip = nil
	collectgarbage()
	os.remove(dir .. "/a.zip")
	os.remove(dir)
end

local new_prototypes = "Wrong arguments for overloaded function 'new_ZipFileDriver'\n" ..
	"  Possible C/C++ prototypes are:\n" ..
	"    vx::io::Zip::Zip(vx::io::Handle *,char const *)\n" ..
	"    vx::io::Zip::Zip(vx::io::Handle *)\n"
local set_prototypes = "Wrong arguments for overloaded function 'ZipFileDriver_SetArchive'\n" ..
	"  Possible C/C++ prototypes are:\n" ..
	"    vx::io::Zip::SetArchive(vx::io::Handle *,char const *)\n" ..
	"    vx::io::Zip::SetArchive(vx::io::Handle *)\n"
check.cases({
	{ new_prototypes, function() return vx.ZipFileDriver() end },
	{ new_prototypes, function() return vx.ZipFileDriver(nil, "a", 1) end },
	{ set_prototypes, function() return zip:SetArchive() end },
	{ "Error in vx::io::Zip::Zip (arg 1), expected 'vx::io::Handle *' got 'number'", function() return vx.ZipFileDriver(1) end },
	{ "Error in vx::io::Zip::Zip (arg 2), expected 'char const *' got 'boolean'", function() return vx.ZipFileDriver(nil, true) end },
	{ "Error in vx::io::Zip::SetArchive (arg 2), expected 'vx::io::Handle *' got 'string'", function() return zip:SetArchive("a") end },
	{ "Error in new_ZipFileDriver (arg 1), expected 'vx::io::Handle *' got 'vx::io::Memory *'", function() return vx.ZipFileDriver(source) end },
	{ "Error in ZipFileDriver_SetArchive (arg 1), expected 'vx::io::Zip *' got 'vx::io::Memory *'", function() return zip.SetArchive(source, nil) end },
	{ "Error in ZipFileDriver_SetArchive (arg 2), expected 'vx::io::Handle *' got 'vx::io::Memory *'", function() return zip:SetArchive(source) end },
}, function(case) check.raises_exactly(case[1], case[2]) end)
