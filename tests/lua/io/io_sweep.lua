-- Every member of the file drivers, their handles and listings, called with awkward arguments:
-- handles of every driver kind (open, closed, taken over by a zip driver), drivers of every kind,
-- blobs, listings and numbers at the edges, in every place. A call may answer or raise a Lua error;
-- it must never crash or leak. Runs in an empty folder of its own (the host driver writes there).
local zip_archive = require("support.zip_archive")

local NIL = {}
local function blob_of(text)
	local bytes = {}
	for i = 1, #text do bytes[i] = text:byte(i) end
	local blob = vx.BinaryBlobFromByteArray(bytes)
	blob:SetCursor(math.floor(#text / 2))
	return blob
end

local memory = vx.MemoryFileDriver()
local host = vx.StdFileDriver(".", true)
memory:FileSave("a.zip", blob_of(zip_archive.build({
	{ name = "f", data = "hello" }, { name = "d", data = "packed", method = "deflate" },
	{ name = "s", data = "secret", password = "pw" },
})))
memory:FileSave("f", blob_of("hello"))
host:FileSave("f", blob_of("hello"))
host:MkDir("sub")
local zip = vx.ZipFileDriver(memory:Open("a.zip"), "pw")
local drivers = {
	memory, host, zip, vx.BufferFileDriver(memory, 3), vx.Rewriter(host, "%path%"), vx.BufferFileDriver(zip, 1),
	vx.Rewriter(vx.Rewriter(memory, "%path%"), "%path%"),
}

local function values()
	local list = {
		NIL, false, true, 0, -1, 1, 2, 0.5, 2 ^ 31, 2 ^ 32, 2 ^ 53, 2 ^ 64, -2 ^ 63, 0 / 0, 1 / 0, "", "f", "d", "s",
		"sub", "../f", "/f", "a\0b", "%path%", {}, vx.BinaryBlob(), blob_of("bytes"), vx.DirEntryVector(),
	}
	for _, driver in ipairs(drivers) do
		list[#list + 1] = driver
		list[#list + 1] = driver:Open("f") or NIL
		list[#list + 1] = driver:Open("d") or NIL
		local closed = driver:Open("f")
		if closed then
			driver:Close(closed)
			list[#list + 1] = closed
		end
	end
	local taken = memory:Open("a.zip")
	vx.ZipFileDriver(taken)
	list[#list + 1] = taken
	local _, entries = host:Dir("", "*")
	list[#list + 1] = entries[1]
	return list
end

local members = {
	"FileExists", "FileHash", "MapToAbsolute", "MapToRelative", "GetCaps", "Open", "Close", "Delete", "Tell", "Seek",
	"Read", "Write", "Dir", "MkDir", "IsDir", "FileLoad", "FileSave", "FileToString", "SetArchive", "GetToc",
	"SetRootPath", "GetSize", "Rewind", "IsEOF", "ReadByte", "ReadShort", "ReadInt", "ReadUnsignedByte",
	"ReadUnsignedShort", "ReadUnsignedInt", "ReadFloat", "WriteByte", "WriteShort", "WriteInt",
	"WriteUnsignedByte", "WriteUnsignedShort", "WriteUnsignedInt", "WriteFloat", "GetDriver", "GetType", "GetName",
}
local constructors = { vx.ZipFileDriver, vx.BufferFileDriver, vx.Rewriter, vx.DirEntryVector, vx.StdFileDriver }

local function call(f, args, n)
	for j = 1, n do if args[j] == NIL then args[j] = nil end end
	pcall(f, unpack(args, 1, n))
end

local calls = 0
local function sweep(find)
	local pool = values()
	local size = #pool
	for i = 1, size do
		local f = find(pool[i])
		if f then
			for n = 0, 5 do
				for shift = 0, 3 do
					call(f, { pool[i], pool[(i * 3 + shift) % size + 1], pool[(i * 5 + n + shift) % size + 1],
						pool[(i * 7 + n) % size + 1], pool[(i * 11 + shift) % size + 1] }, n)
					call(f, { pool[i], pool[(i + n + shift * 9) % size + 1], 1, 1, 1 }, n)
					calls = calls + 2
				end
			end
		end
	end
	collectgarbage()
end

for _, name in ipairs(members) do
	sweep(function(object)
		if type(object) ~= "userdata" then return nil end
		local ok, f = pcall(function() return object[name] end)
		return ok and type(f) == "function" and f or nil
	end)
end
for _, constructor in ipairs(constructors) do
	sweep(function(object)
		return function(_, ...) return constructor(object, ...) end
	end)
end
collectgarbage()
collectgarbage()
print("swept " .. calls .. " calls")
