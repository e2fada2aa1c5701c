-- SerializedObject and the serialization states from a script: an empty image saved as an empty
-- file, and the argument errors of both.
local check = require("support.assertions")

local memory = vx.MemoryFileDriver()
vx.MountFileDriver(memory, "@mem/")
local object = vx.SerializedObject()
check.equal(object:GetSize(), 0, "a new object holds nothing")
check.equal(object:Save("@mem/empty.bin"), true, "saved")
check.equal(vx.GetFilesystem():FileSize("@mem/empty.bin"), 0, "an empty file")
check.equal(object:Save(nil), false, "no path")
check.equal(object:Save("@nowhere/x.bin"), false, "an unmounted path")
vx.UnmountFileDriver(memory)

-- No script can make a state: their members are reached through the class's method table.
local function method(class, name) return rawget(rawget(getmetatable(vx[class]), ".instance"), ".fn")[name] end
local save_document, load_document = method("SerializationState", "GetDocument"), method("DeserializationState", "GetDocument")

check.cases({
	{ name = "constructor count", call = function() return vx.SerializedObject(1) end,
		message = "Error in vx::SerializedObject::SerializedObject expected 0..0 args, got 1" },
	{ name = "Save count", call = function() return object:Save() end,
		message = "Error in vx::SerializedObject::Save expected 2..2 args, got 1" },
	{ name = "Save table", call = function() return object:Save({}) end,
		message = "Error in vx::SerializedObject::Save (arg 2), expected 'char const *' got 'table'" },
	{ name = "GetSize nil", call = function() return object.GetSize(nil) end,
		message = "Error in vx::SerializedObject::GetSize (arg 1), expected 'vx::SerializedObject const *' got 'nil'" },
	{ name = "GetSize other class", call = function() return object.GetSize(vx.BinaryBlob()) end,
		message = "Error in SerializedObject_GetSize (arg 1), expected 'vx::SerializedObject *' got 'vx::BinaryBlob *'" },
	{ name = "save state count", call = function() return save_document() end,
		message = "Error in vx::SerializationState::GetDocument expected 1..1 args, got 0" },
	{ name = "save state nil", call = function() return save_document(nil) end,
		message = "Error in vx::SerializationState::GetDocument (arg 1), expected 'vx::SerializationState *' got 'nil'" },
	{ name = "load state other class", call = function() return load_document(object) end,
		message = "Error in DeserializationState_GetDocument (arg 1), expected 'vx::DeserializationState *' got 'vx::SerializedObject *'" },
}, function(case) check.raises_exactly(case.message, case.call) end)
print("serialized objects bound")
