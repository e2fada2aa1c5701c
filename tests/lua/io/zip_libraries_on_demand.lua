-- The zip driver's libraries (minizip and zlib) are loaded when the first archive opens: not at
-- start, not for files of other drivers. After that, stored, deflated and encrypted entries read
-- as before.
local check = require("support.assertions")
local zip_archive = require("support.zip_archive")
local loaded = require("support.mapped_libraries").has

local function check_both(expected, what)
	check.equal(loaded("libminizip"), expected, what .. ": minizip")
	check.equal(loaded("libz.so"), expected, what .. ": zlib")
end

local function blob_of(text)
	local list = {}
	for i = 1, #text do list[i] = text:byte(i) end
	return vx.BinaryBlobFromByteArray(list)
end

check_both(false, "a script that opens no archive")
local long = string.rep("0123456789abcdef", 5000)
local memory = vx.MemoryFileDriver()
check.equal(memory:FileSave("a.zip", blob_of(zip_archive.build({
	{ name = "stored.txt", data = "hello stored" },
	{ name = "deflated.txt", data = long, method = "deflate" },
	{ name = "secret.txt", data = "for the password", method = "deflate", password = "pw" },
}))), true)
check.equal(memory:FileExists("a.zip"), true)
check_both(false, "files of the memory driver")

local zip = vx.ZipFileDriver(memory:Open("a.zip"), "pw")
check_both(true, "opening an archive")
for _, case in ipairs({ { "stored.txt", "hello stored" }, { "deflated.txt", long }, { "secret.txt", "for the password" } }) do
	local ok, blob = zip:FileLoad(case[1])
	check.equal({ ok, blob:GetDataSize() }, { true, #case[2] }, case[1])
end
print("The zip libraries load on demand")
