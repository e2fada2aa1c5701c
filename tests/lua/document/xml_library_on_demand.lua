-- tinyxml2 (and the engine's shared object that links it) is loaded when the first XML reader or
-- writer is made: not at start, not for JSON or binary documents. After that XML texts write, save,
-- load and read back as before, from every reader and writer made later too.
local check = require("support.assertions")
local loaded = require("support.mapped_libraries").has

local function check_xml(expected, what)
	check.equal(loaded("libtinyxml2"), expected, what .. ": tinyxml2")
	check.equal(loaded("morvane_xml"), expected, what .. ": the engine's XML object")
end

check_xml(false, "a script that reads no XML runs without the XML library")
local json = vx.JSONDocumentWriter()
check.equal(json:WriteInt("a", 1), true, "a JSON value")
check.equal(vx.JSONDocumentReader():FromString(json:ToString()), true, "JSON text parses")
local binary = vx.BinaryDocumentWriter()
check.equal(binary:WriteInt("a", 1), true, "a binary value")
check_xml(false, "JSON and binary documents")

local writer = vx.XMLDocumentWriter()
check_xml(true, "an XML writer loads the XML library")
check.equal(writer:EnterScope("scope"), true, "a scope")
check.equal(writer:WriteString("text", "a\r\n<&>\"b"), true, "a text to escape")
check.equal(writer:WriteFloat("f", 0.1), true, "a float")
check.equal(writer:ExitScope(), true, "scope closed")
check.equal(writer:WriteInt("root", -3), true, "a root value")

local reader = vx.XMLDocumentReader()
check.equal(reader:FromString(writer:ToString()), true, "the text parses")
local ok, root = reader:ReadInt("root")
check.equal(ok and root, -3, "the root value reads back")
check.equal(reader:EnterScope("scope"), true, "the scope is found")
local ok_text, text = reader:ReadString("text")
check.equal(ok_text and text, "a\r\n<&>\"b", "every byte of the text reads back")
local ok_float, f = reader:ReadFloat("f")
check.equal(ok_float and f, 0.10000000149011612, "the float reads back unchanged")
check.equal(reader:FromString("<a"), false, "a truncated text is refused")
check.equal(reader:EnterScope("scope"), false, "and leaves no tree behind")
print("The XML library loads on demand")
