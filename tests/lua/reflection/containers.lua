-- Container access objects from a script, over the script's own arrays: sizing, writing and
-- reading elements, refusals of bad indices and values, and the argument errors.
local check = require("support.assertions")

local registry = vx.GetTypeRegistry()
local floats_type = registry:GetType("vx::array<float>")
check.equal(floats_type:IsContainer(), true, "an array type is a container")
check.equal(floats_type:IsDictionary(), false, "and no dictionary")
check.equal(floats_type:MakeDictionaryReadInterface(vx.FloatArray()), nil, "no dictionary access")

local floats = vx.FloatArray()
local writer = floats_type:MakeContainerWriteInterface(floats)
check.equal(swig_type(writer), "vx::ContainerWriteInterface *", "a write interface")
check.equal(writer:GetWrappedType():GetName(), "float", "the element type")
check.equal(writer:Reserve(3), true, "sized for three")
check.equal(writer:Reserve(2 ^ 32 - 1), false, "more than a script may hold at once")
check.equal(writer:Reserve(3), true, "sized for three again")
writer:Set(0, 1.5)
writer:Set(1, 2) -- an integral number becomes the float it stands for
local reader = floats_type:MakeContainerReadInterface(floats)
check.equal(reader:GetSize(), 3, "three elements")
check.equal({ reader:Get(0), reader:Get(1) }, { 1.5, 2 }, "the elements written")
check.equal(reader:GetWrappedType():GetName(), "float", "the element type")

-- The access objects keep their container alive.
local strings_type = registry:GetType("vx::array<vx::string>")
local kept = strings_type:MakeContainerWriteInterface(vx.StringArray())
collectgarbage()
collectgarbage()
check.equal(kept:Reserve(1), true, "the container outlived the script's own reference")
check.equal(kept:Reserve(2 ^ 31), false, "more strings than a script may hold at once")
kept:Set(0, "text")

check.cases({
	{ name = "Get past the end", call = function() return reader:Get(3) end,
		message = "index 3 out of range: the container holds 3 elements" },
	{ name = "Set past the end", call = function() return writer:Set(3, 1.5) end,
		message = "cannot store a float value at index 3 of a container of float" },
	{ name = "Set of another type", call = function() return writer:Set(0, "x") end,
		message = "cannot store a vx::string value at index 0 of a container of float" },
	{ name = "Set of a vector", call = function() return writer:Set(0, vx.Vector3()) end,
		message = "cannot store a vx::Vector3 value at index 0 of a container of float" },
	{ name = "interface over another type's object", call = function() return floats_type:MakeContainerReadInterface(vx.IntArray()) end,
		message = "Error in Type_MakeContainerReadInterface (arg 2), expected 'void*' got 'vx::array< int > *'" },
	{ name = "interface over nil", call = function() return floats_type:MakeContainerWriteInterface(nil) end,
		message = "Error in Type_MakeContainerWriteInterface (arg 2), expected 'void*' got 'nil'" },
	{ name = "Get count", call = function() return reader:Get() end,
		message = "Error in vx::ContainerReadInterface::Get expected 2..2 args, got 1" },
	{ name = "Get negative", call = function() return reader:Get(-1) end,
		message = "number must not be negative" },
	{ name = "Get text", call = function() return reader:Get("x") end,
		message = "Error in vx::ContainerReadInterface::Get (arg 2), expected 'uint' got 'string'" },
	{ name = "Set count", call = function() return writer:Set(0) end,
		message = "Error in vx::ContainerWriteInterface::Set expected 3..3 args, got 2" },
	{ name = "Reserve nil", call = function() return writer.Reserve(nil, 1) end,
		message = "Error in vx::ContainerWriteInterface::Reserve (arg 1), expected 'vx::ContainerWriteInterface *' got 'nil'" },
	{ name = "GetWrappedType nil", call = function() return writer.GetWrappedType(nil) end,
		message = "Error in vx::ContainerWriteInterface::GetWrappedType (arg 1), expected 'vx::ContainerWriteInterface const *' got 'nil'" },
	{ name = "GetSize other class", call = function() return reader.GetSize(writer) end,
		message = "Error in ContainerReadInterface_GetSize (arg 1), expected 'vx::ContainerReadInterface *' got 'vx::ContainerWriteInterface *'" },
}, function(case) check.raises_exactly(case.message, case.call) end)

-- A value without an engine form is raised as the error itself.
local fn = function() end
local ok, raised = pcall(writer.Set, writer, 0, fn)
check.equal({ ok, raised == fn }, { false, true }, "a function cannot be an element")

-- The dictionary classes exist for types that plug-ins register; none is registered at start-up.
for _, name in ipairs({ "DictionaryReadInterface", "DictionaryWriteInterface" }) do
	check.equal(type(vx[name]), "table", name .. " is bound")
end
print("container access bound")
