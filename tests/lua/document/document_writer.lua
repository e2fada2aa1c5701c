-- Document writers from a script: scopes, value writes in every width read back through the
-- matching reader, text and blob output and the argument errors.
local check = require("support.assertions")

local function roundtrip(writer, reader_of)
	check.equal(writer:EnterScopeMultiple("s/t"), true, "a path of scopes")
	local writes = {
		{ "WriteBool", "b", true }, { "WriteInt", "i", -2.9 }, { "WriteUnsignedInt", "u", 7.5 },
		{ "WriteFloat", "f", 0.25 }, { "WriteString", "s", "text" }, { "WriteString", "n", 12 },
		{ "WriteString", "t", {} }, { "WriteByte", "c", "A" }, { "WriteByte", "d", 7 },
		{ "WriteUnsignedByte", "ub", 300 }, { "WriteShort", "sh", 70000 }, { "WriteUnsignedShort", "us", 65537 },
	}
	for _, w in ipairs(writes) do
		check.equal(writer[w[1]](writer, w[2], w[3]), true, w[1] .. " " .. w[2])
	end
	check.equal(writer:ExitScopeMultiple(2), true, "both scopes closed")
	check.equal(writer:ExitScope(), false, "nothing left to close")
	local reader = reader_of(writer)
	check.equal(reader:EnterScopeMultiple("s/t"), true, "the path back")
	check.cases({
		{ "ReadBool", "b", true }, { "ReadInt", "i", -2 }, { "ReadUnsignedInt", "u", 7 }, { "ReadFloat", "f", 0.25 },
		{ "ReadString", "s", "text" }, { "ReadString", "n", "12" }, { "ReadString", "t", nil },
		{ "ReadInt", "c", 65 }, { "ReadInt", "d", 55 }, { "ReadUnsignedInt", "ub", 44 }, { "ReadInt", "sh", 4464 },
		{ "ReadUnsignedInt", "us", 1 },
	}, function(case)
		local ok, value = reader[case[1]](reader, case[2])
		check.equal(ok, true, case[1] .. " " .. case[2])
		check.equal(value, case[3], "value of " .. case[2])
	end)
end

roundtrip(vx.JSONDocumentWriter(), function(w)
	local r = vx.JSONDocumentReader()
	check.equal(r:FromString(w:ToString()), true, "JSON text parses")
	return r
end)
roundtrip(vx.XMLDocumentWriter(), function(w)
	local r = vx.XMLDocumentReader()
	check.equal(r:FromString(w:ToString()), true, "XML text parses")
	return r
end)
roundtrip(vx.BinaryDocumentWriter(), function(w)
	local blob = vx.BinaryBlob()
	check.equal(w:Save(blob), true, "NBIN image saved")
	local r = vx.BinaryDocumentReader()
	check.equal(r:Load(blob), true, "NBIN image loads")
	return r
end)

-- Files through the engine filesystem, on memory files mounted for the test.
local memory = vx.MemoryFileDriver()
vx.MountFileDriver(memory, "@mem/")
local path = "@mem/doc.json"
local json = vx.JSONDocumentWriter()
json:WriteInt("x", 5)
check.equal(json:Save(path), true, "saved to a file")
local back = vx.JSONDocumentReader()
check.equal(back:Load(path), true, "loaded from the file")
check.equal({ back:ReadInt("x") }, { true, 5 }, "the value from the file")
check.equal(json:Save("@nowhere/doc.json"), false, "an unmounted path")
vx.UnmountFileDriver(memory)
check.equal(vx.XMLDocumentWriter():ToString() ~= nil, true, "an empty document prints")

local writer = vx.JSONDocumentWriter()
check.cases({
	{ name = "WriteBool number", call = function() return writer:WriteBool("b", 1) end,
		message = "Error in vx::IDocumentWriter::WriteBool (arg 3), expected 'bool' got 'number'" },
	{ name = "WriteUnsignedInt negative", call = function() return writer:WriteUnsignedInt("u", -1) end,
		message = "number must not be negative" },
	{ name = "WriteUnsignedByte negative", call = function() return writer:WriteUnsignedByte("u", -1) end,
		message = "number must not be negative" },
	{ name = "WriteUnsignedShort text", call = function() return writer:WriteUnsignedShort("u", "x") end,
		message = "Error in vx::IDocumentWriter::WriteUnsignedShort (arg 3), expected 'ushort' got 'string'" },
	{ name = "WriteShort table", call = function() return writer:WriteShort("u", {}) end,
		message = "Error in vx::IDocumentWriter::WriteShort (arg 3), expected 'short' got 'table'" },
	{ name = "WriteByte table", call = function() return writer:WriteByte("u", {}) end,
		message = "Error in vx::IDocumentWriter::WriteByte (arg 3), expected 'char' got 'table'" },
	{ name = "WriteInt count", call = function() return writer:WriteInt("u") end,
		message = "Error in vx::IDocumentWriter::WriteInt expected 3..3 args, got 2" },
	{ name = "ExitScope nil writer", call = function() return writer.ExitScope(nil) end,
		message = "Error in vx::IDocumentWriter::ExitScope (arg 1), expected 'vx::IDocumentWriter const *' got 'nil'" },
	{ name = "EnterScope reader", call = function() return writer.EnterScope(vx.JSONDocumentReader(), "x") end,
		message = "Error in IDocumentWriter_EnterScope (arg 1), expected 'vx::IDocumentWriter *' got 'vx::JSONDocumentReader *'" },
	{ name = "ToString count", call = function() return writer:ToString(1) end,
		message = "Error in vx::JSONDocumentWriter::ToString expected 1..1 args, got 2" },
	{ name = "ToString nil", call = function() return writer.ToString(nil) end,
		message = "Error in vx::JSONDocumentWriter::ToString (arg 1), expected 'vx::JSONDocumentWriter const *' got 'nil'" },
	{ name = "binary Save path", call = function() return vx.BinaryDocumentWriter():Save("x.bin") end,
		message = "Error in vx::BinaryDocumentWriter::Save (arg 2), expected 'vx::BinaryBlob &' got 'string'" },
	{ name = "binary Save nil writer", call = function() return vx.BinaryDocumentWriter().Save(nil, vx.BinaryBlob()) end,
		message = "Error in vx::BinaryDocumentWriter::Save (arg 1), expected 'vx::BinaryDocumentWriter *' got 'nil'" },
}, function(case) check.raises_exactly(case.message, case.call) end)
print("document writers bound")
