-- Math values in documents: what each write leaves in the scope (defaults left out), what each
-- read gives from full, partial and empty scopes, and the argument errors.
local check = require("support.assertions")

local function json_of(write, value)
	local writer = vx.JSONDocumentWriter()
	check.equal(write(writer, value), true, "written")
	return writer:ToString()
end
local function reader_of(text)
	local reader = vx.JSONDocumentReader()
	check.equal(reader:FromString(text), true, "parses: " .. text)
	return reader
end
local function names_in(text)
	local names = {}
	for name in text:gmatch('"(%w+)"') do names[#names + 1] = name end
	table.sort(names)
	return table.concat(names, " ")
end

-- What lands in the scope.
check.cases({
	{ "identity Matrix3", vx.WriteMatrix3, vx.Matrix3(), "" },
	{ "Vector3", vx.WriteVector3, vx.Vector3(1, 2, 3), "x y z" },
	{ "Vector4 with w 1", vx.WriteVector4, vx.Vector4(1, 2, 3, 1), "x y z" },
	{ "Vector4 with w 2", vx.WriteVector4, vx.Vector4(1, 2, 3, 2), "w x y z" },
	{ "identity Quaternion", vx.WriteQuaternion, vx.Quaternion(0, 0, 0, 1), "x y z" },
	{ "Vector2", vx.WriteVector2, vx.Vector2(1, 2), "x y" },
}, function(case)
	check.equal(names_in(json_of(case[2], case[3])), case[4], case[1])
end)

-- Writing and reading back through each format.
local function back(write, read, value)
	local writer = vx.BinaryDocumentWriter()
	writer:EnterScope("v")
	check.equal(write(writer, value), true, "written")
	writer:ExitScope()
	local blob = vx.BinaryBlob()
	writer:Save(blob)
	local reader = vx.BinaryDocumentReader()
	reader:Load(blob)
	reader:EnterScope("v")
	local result = read(reader)
	check.equal(reader:GetScopeName(), "v", "the reader stays in its scope")
	return result
end
local v3 = back(vx.WriteVector3, vx.ReadVector3, vx.Vector3(1, 2, 3))
check.equal({ v3.x, v3.y, v3.z }, { 1, 2, 3 }, "Vector3 back")
local v4 = back(vx.WriteVector4, vx.ReadVector4, vx.Vector4(1, 2, 3, 1))
check.equal({ v4.x, v4.y, v4.z, v4.w }, { 1, 2, 3, 1 }, "Vector4 back")
local v2 = back(vx.WriteVector2, vx.ReadVector2, vx.Vector2(-1, 0.5))
check.equal({ v2.x, v2.y }, { -1, 0.5 }, "Vector2 back")
local q = back(vx.WriteQuaternion, vx.ReadQuaternion, vx.Quaternion(0, 0, 0, 1))
check.equal({ q.x, q.y, q.z, q.w }, { 0, 0, 0, 1 }, "Quaternion back")
local m4 = vx.Matrix4()
m4:SetTranslation(vx.Vector3(4, 5, 6))
check.equal(back(vx.WriteMatrix4, vx.ReadMatrix4, m4) == m4, true, "Matrix4 back")

-- Reads from partial and empty scopes.
local from_y = vx.ReadVector2(reader_of('{"y": 5.0}'))
check.equal({ from_y.x, from_y.y }, { 0, 5 }, "a missing x keeps its start value")
check.equal(vx.ReadMatrix3(reader_of("{}")) == vx.Matrix3(), true, "an empty scope reads the identity")
local q0 = vx.ReadQuaternion(reader_of("{}"))
check.equal({ q0.x, q0.y, q0.z, q0.w }, { 0, 0, 0, 1 }, "an empty scope reads the identity rotation")
local w1 = vx.ReadVector4(reader_of('{"x": 1.0, "y": 2.0, "z": 3.0}'))
check.equal(w1.w, 1, "a missing w reads 1")

-- The types without a class of their own in this module still read and write when bound.
for _, name in ipairs({ "Matrix44", "MinMax", "OBB" }) do
	local read = vx["Read" .. name](reader_of("{}"))
	if vx[name] then
		check.equal(type(read), "userdata", name .. " read")
		check.equal(vx["Write" .. name](vx.JSONDocumentWriter(), read), true, name .. " written")
	else
		check.equal(read, nil, name .. " has no class to read into")
	end
end

local writer, reader = vx.JSONDocumentWriter(), vx.JSONDocumentReader()
check.cases({
	{ name = "write table value", call = function() return vx.WriteVector3(writer, { 1, 2, 3 }) end,
		message = "Error in TSerialize< vx::Vector3 > (arg 2), expected 'vx::Vector3 const &' got 'table'" },
	{ name = "write nil writer", call = function() return vx.WriteVector2(nil, vx.Vector2()) end,
		message = "Error in TSerialize< vx::tVector2< float > > (arg 1), expected 'vx::IDocumentWriter &' got 'nil'" },
	{ name = "write count", call = function() return vx.WriteMatrix44(writer) end,
		message = "Error in TSerialize< vx::Matrix44 > expected 2..2 args, got 1" },
	{ name = "write OBB nil", call = function() return vx.WriteOBB(writer, nil) end,
		message = "Error in TSerialize< vx::OBB > (arg 2), expected 'vx::OBB const &' got 'nil'" },
	{ name = "write reader", call = function() return vx.WriteVector3(reader, vx.Vector3()) end,
		message = "Error in WriteVector3 (arg 1), expected 'vx::IDocumentWriter *' got 'vx::JSONDocumentReader *'" },
	{ name = "write other class", call = function() return vx.WriteQuaternion(writer, vx.Vector3()) end,
		message = "Error in WriteQuaternion (arg 2), expected 'vx::Quaternion *' got 'vx::Vector3 *'" },
	{ name = "read count", call = function() return vx.ReadOBB() end,
		message = "Error in TDeserialize< vx::OBB > expected 1..1 args, got 0" },
	{ name = "read writer", call = function() return vx.ReadMinMax(writer) end,
		message = "Error in ReadMinMax (arg 1), expected 'vx::IDocumentReader *' got 'vx::JSONDocumentWriter *'" },
	{ name = "read number", call = function() return vx.ReadMatrix4(1) end,
		message = "Error in TDeserialize< vx::Matrix4 > (arg 1), expected 'vx::IDocumentReader const &' got 'number'" },
}, function(case) check.raises_exactly(case.message, case.call) end)
print("math values in documents")
