-- Document readers from a script: scopes, value reads in every width, the three formats and the
-- argument errors of every member kind.
local check = require("support.assertions")

-- An empty document.
local empty = vx.JSONDocumentReader()
check.equal(empty:FromString("{}"), true, "an empty object parses")
check.equal(empty:GetScopeName(), "root", "the top")
check.equal(empty:EnterFirstChild(), false, "no child")
check.equal(empty:ExitScope(), false, "nothing to leave")
check.equal(empty:GetChildCount(), 0, "no children")
check.equal(empty:FromString("{"), false, "broken text")

-- The same tree in each text format: top children a, b, a; values in the first a.
local texts = {
	xml = '<a i="-2" u="300" f="0.5" s="text" e="" b="1" big="-40000"/><b/><a/>',
	json = '{"a": {"i": -2, "u": 300, "f": 0.5, "s": "text", "e": "", "b": true, "big": -40000}, "b": {}, "a": {}}',
}
local function walk(reader)
	local names = {}
	if reader:EnterFirstChild() then
		repeat names[#names + 1] = reader:GetScopeName() until not reader:EnterSibling()
	end
	return names
end
for format, text in pairs(texts) do
	local reader = format == "xml" and vx.XMLDocumentReader() or vx.JSONDocumentReader()
	check.equal(reader:FromString(text), true, format .. " parses")
	check.equal(reader:GetChildCount(), 3, format .. " children")
	check.equal(reader:GetChildCount("a"), 2, format .. " children named a")
	check.equal(reader:GetChildCount(nil), 3, format .. " nil counts all")
	local names = walk(reader)
	table.sort(names)
	check.equal(names, { "a", "a", "b" }, format .. " the walk sees every child")
	check.equal(reader:GetScopeName(), "root", format .. " the walk ends where it began")
	check.equal(reader:EnterScopeMultiple("a/missing"), false, format .. " a missing second name")
	check.equal(reader:GetScopeName(), "root", format .. " a failed path leaves the top current")
	check.equal(reader:EnterScope("a"), true, format .. " enter a")
	check.cases({
		{ "ReadInt", "i", true, -2 }, { "ReadShort", "i", true, -2 }, { "ReadShort", "big", false },
		{ "ReadUnsignedInt", "u", true, 300 }, { "ReadUnsignedShort", "u", true, 300 },
		{ "ReadUnsignedByte", "u", false }, { "ReadFloat", "f", true, 0.5 }, { "ReadString", "s", true, "text" },
		{ "ReadString", "e", true, nil }, { "ReadString", "missing", false, nil }, { "ReadBool", "b", true, true },
		{ "ReadInt", "missing", false }, { "ReadInt", nil, false }, { "ReadByte", "i", true, -2 },
		{ "ReadByte", "u", false },
	}, function(case)
		local ok, value = reader[case[1]](reader, case[2])
		check.equal(ok, case[3], format .. " " .. case[1] .. " " .. tostring(case[2]))
		if ok then check.equal(value, case[4], format .. " value of " .. case[1] .. " " .. case[2]) end
	end)
	check.equal(reader:ExitScopeMultiple(2), false, format .. " only one scope to leave")
	check.equal(reader:GetScopeName(), "root", format .. " back at the top")
	check.equal(reader:EnterScopeMultiple(""), true, format .. " an empty path enters nothing")
	check.equal(reader:EnterScopeMultiple(nil), true, format .. " nil enters nothing")
	check.equal(reader:Load("no such file.json"), false, format .. " a missing file")
end

-- Binary images: written into a blob, read back from it.
local writer = vx.BinaryDocumentWriter()
writer:EnterScope("s")
writer:WriteUnsignedInt("u", 7)
writer:WriteInt("i", -7)
writer:ExitScope()
local blob = vx.BinaryBlob()
check.equal(writer:Save(blob), true, "saved into a blob")
check.equal(blob:GetCursor(), blob:GetDataSize(), "the cursor follows the image")
local reader = vx.BinaryDocumentReader()
check.equal(reader:Load(blob), true, "loaded without moving the cursor back")
check.equal(reader:EnterScope("s"), true, "the scope")
check.equal((reader:ReadInt("u")), false, "an unsigned value is no int")
check.equal({ reader:ReadUnsignedInt("u") }, { true, 7 }, "the unsigned value")
check.equal({ reader:ReadInt("i") }, { true, -7 }, "the int value")
check.equal(reader:Load(vx.BinaryBlob()), false, "an empty blob is no image")

check.cases({
	{ name = "constructor count", call = function() return vx.XMLDocumentReader(1) end,
		message = "Error in vx::XMLDocumentReader::XMLDocumentReader expected 0..0 args, got 1" },
	{ name = "GetScopeName count", call = function() return empty:GetScopeName(1) end,
		message = "Error in vx::IDocumentReader::GetScopeName expected 1..1 args, got 2" },
	{ name = "GetChildCount count", call = function() return empty:GetChildCount(1, 2) end,
		message = "Wrong arguments for overloaded function 'IDocumentReader_GetChildCount'\n" ..
			"  Possible C/C++ prototypes are:\n    vx::IDocumentReader::GetChildCount(char const *) const\n" ..
			"    vx::IDocumentReader::GetChildCount() const\n" },
	{ name = "EnterScope table", call = function() return empty:EnterScope({}) end,
		message = "Error in vx::IDocumentReader::EnterScope (arg 2), expected 'char const *' got 'table'" },
	{ name = "ExitScopeMultiple negative", call = function() return empty:ExitScopeMultiple(-1) end,
		message = "number must not be negative" },
	{ name = "ReadInt nil reader", call = function() return empty.ReadInt(nil, "x") end,
		message = "Error in vx::IDocumentReader::ReadInt (arg 1), expected 'vx::IDocumentReader *' got 'nil'" },
	{ name = "EnterSibling nil reader", call = function() return empty.EnterSibling(nil) end,
		message = "Error in vx::IDocumentReader::EnterSibling (arg 1), expected 'vx::IDocumentReader const *' got 'nil'" },
	{ name = "ReadInt other class", call = function() return empty.ReadInt(vx.Vector3(), "x") end,
		message = "Error in IDocumentReader_ReadInt (arg 1), expected 'vx::IDocumentReader *' got 'vx::Vector3 *'" },
	{ name = "binary Load path", call = function() return reader:Load("x.bin") end,
		message = "Error in vx::BinaryDocumentReader::Load (arg 2), expected 'vx::BinaryBlob const &' got 'string'" },
	{ name = "binary Load nil", call = function() return reader:Load(nil) end,
		message = "Error in vx::BinaryDocumentReader::Load (arg 2), expected 'vx::BinaryBlob const &' got 'nil'" },
	{ name = "binary Load other class", call = function() return reader:Load(vx.Vector3()) end,
		message = "Error in BinaryDocumentReader_Load (arg 2), expected 'vx::BinaryBlob *' got 'vx::Vector3 *'" },
	{ name = "FromString count", call = function() return empty:FromString() end,
		message = "Error in vx::JSONDocumentReader::FromString expected 2..2 args, got 1" },
	{ name = "FromString on XML with a JSON reader", call = function() return vx.XMLDocumentReader().FromString(empty, "") end,
		message = "Error in XMLDocumentReader_FromString (arg 1), expected 'vx::XMLDocumentReader *' got 'vx::JSONDocumentReader *'" },
}, function(case) check.raises_exactly(case.message, case.call) end)
check.equal(empty:FromString({}), false, "a table is the empty text")

-- Formats from paths.
check.cases({
	{ "GetDocumentWriteFormat", "a.bin", 3 }, { "GetDocumentWriteFormat", "a.geo", 3 },
	{ "GetDocumentWriteFormat", "a.json", 2 }, { "GetDocumentWriteFormat", "a.txt", 2 },
	{ "GetDocumentWriteFormat", "a.xml", 1 }, { "GetDocumentReadFormat", "missing.json", 2 },
	{ "GetDocumentReadFormat", "missing.xml", 1 }, { "GetDocumentReadFormat", "missing", 0 },
	{ "GetDocumentReadFormat", {}, 0 },
}, function(case) check.equal(vx[case[1]](case[2]), case[3], case[1] .. " " .. tostring(case[2])) end)
check.equal({ vx.DocumentFormatUnknown, vx.DocumentFormatXML, vx.DocumentFormatJSON, vx.DocumentFormatBinary },
	{ 0, 1, 2, 3 }, "format constants")
check.raises_exactly("Error in vx::GetDocumentReadFormat expected 1..1 args, got 0", vx.GetDocumentReadFormat)
print("document readers bound")
