-- The type registry, its types, fields and type values from a script: look-ups and aliases, bases,
-- fields read and written in objects of the right type only, enumerations, and the argument errors.
local check = require("support.assertions")

local registry = vx.GetTypeRegistry()
check.equal(swig_type(registry), "vx::TypeRegistry *", "the process registry")
local v3 = registry:GetType("vx::Vector3")
check.equal(v3:GetName(), "vx::Vector3", "a registered type")
check.equal(v3:GetSize(), 12, "its size")
check.equal(swig_type(v3:GetRegistry()), "vx::TypeRegistry *", "its registry")
check.equal(registry:GetType(nil):GetName(), "", "nil is the empty name")
check.equal(registry:GetType("vx::tVector2< float >"):GetName(), "vx::Vector2", "an alias finds the type")

local unknown = registry:GetType("script::NeverRegistered")
check.equal(registry:GetType("script::NeverRegistered"):GetName(), unknown:GetName(), "asked twice, one type")
check.equal({ unknown:GetSize(), unknown:GetBaseTypeCount(), unknown:GetFieldCount(), unknown:IsEnum(),
	unknown:IsContainer(), unknown:IsDictionary() }, { 0, 0, 0, false, false, false }, "a type only named")
check.equal(unknown:GetBaseType(0), nil, "no base at all")
check.equal(unknown:MakeContainerReadInterface(vx.Vector3()), nil, "no container")
check.equal(unknown:MakeDictionaryWriteInterface(vx.Vector3()), nil, "no dictionary")

-- Fields.
check.equal(v3:GetFieldCount(), 3, "x, y, z")
check.equal({ v3:GetFieldName(0), v3:GetFieldName(2), v3:GetFieldName(3) }, { "x", "z", "" }, "field names")
check.equal(v3:GetField(3), nil, "no field past the count")
check.equal(v3:GetField("0"):GetType():GetName(), "float", "a numeric string selects the index form")
check.equal(v3:GetField("missing"), nil, "no such field")
check.equal(v3:GetField("y"):GetHint(), nil, "no hint")
local x = v3:GetField("x")
local point = vx.Vector3(1, 2, 3)
check.equal(x:Get(point), 1, "a field read")
check.equal(x:Set(point, 2.5), true, "a float stored")
check.equal(point.x, 2.5, "the object changed")
check.equal(x:Set(point, 2), false, "an integral number is an int value, which a float field refuses")
check.equal(point.x, 2.5, "the object kept its value")

-- The engine's constants are read, never written.
check.equal(x:Get(vx.Vector3.Zero), 0, "a constant read")
check.raises_exactly("This variable is immutable", x.Set, x, vx.Vector3.Zero, 5.5)
check.equal(vx.Vector3.Zero.x, 0, "the constant kept its value")

-- A field of a class type reads as a new object.
local minmax = registry:GetType("vx::MinMax")
local min = minmax:GetField("min")
check.equal(min:GetType():GetName(), "vx::Vector3", "the field's type")
check.equal(v3:Inherits(v3), true, "a type inherits itself")
check.equal(v3:Inherits(minmax), false, "an unrelated type")
check.equal(v3:Inherits(nil), false, "no type")

-- Enumerations: the values are a bare userdata.
local values = v3:GetValues()
check.equal(type(values), "userdata", "the enumeration table")
check.equal(getmetatable(values), nil, "without members")
check.raises("attempt to index", function() return values.x end)

-- Type values.
local value = vx.TypeValue()
check.equal(value:GetType(), nil, "an empty value")
value:Clear()
check.equal(value:GetType(), nil, "still empty")

check.cases({
	{ name = "GetTypeRegistry count", call = function() return vx.GetTypeRegistry(1) end,
		message = "Error in GetTypeRegistry expected 0..0 args, got 1" },
	{ name = "GetType table", call = function() return registry:GetType({}) end,
		message = "Error in vx::TypeRegistry::GetType (arg 2), expected 'char const *' got 'table'" },
	{ name = "GetType nil registry", call = function() return registry.GetType(nil, "x") end,
		message = "Error in vx::TypeRegistry::GetType (arg 1), expected 'vx::TypeRegistry *' got 'nil'" },
	{ name = "GetType other class", call = function() return registry.GetType(v3, "x") end,
		message = "Error in TypeRegistry_GetType (arg 1), expected 'vx::TypeRegistry *' got 'vx::Type *'" },
	{ name = "GetBaseType count", call = function() return v3:GetBaseType() end,
		message = "Error in vx::Type::GetBaseType expected 2..2 args, got 1" },
	{ name = "GetBaseType negative", call = function() return v3:GetBaseType(-1) end,
		message = "number must not be negative" },
	{ name = "GetFieldName nil type", call = function() return v3.GetFieldName(nil, 0) end,
		message = "Error in vx::Type::GetFieldName (arg 1), expected 'vx::Type *' got 'nil'" },
	{ name = "GetName nil type", call = function() return v3.GetName(nil) end,
		message = "Error in vx::Type::GetName (arg 1), expected 'vx::Type const *' got 'nil'" },
	{ name = "GetField count", call = function() return v3:GetField() end,
		message = "Wrong arguments for overloaded function 'Type_GetField'\n  Possible C/C++ prototypes are:\n" ..
			"    vx::Type::GetField(char const *) const\n    vx::Type::GetField(uint) const\n" },
	{ name = "Inherits other class", call = function() return v3:Inherits(x) end,
		message = "Error in Type_Inherits (arg 2), expected 'vx::Type *' got 'vx::TypeField *'" },
	{ name = "Inherits number", call = function() return v3:Inherits(1) end,
		message = "Error in vx::Type::Inherits (arg 2), expected 'vx::Type const *' got 'number'" },
	{ name = "field Get count", call = function() return x:Get() end,
		message = "Error in vx::TypeField::Get expected 2..2 args, got 1" },
	{ name = "field Set count", call = function() return x:Set(point) end,
		message = "Error in vx::TypeField::Set expected 3..3 args, got 2" },
	{ name = "field Get number", call = function() return x:Get(1) end,
		message = "Error in vx::TypeField::Get (arg 2), expected 'void const *' got 'number'" },
	{ name = "field Set number", call = function() return x:Set(1, 1.5) end,
		message = "Error in vx::TypeField::Set (arg 2), expected 'void *' got 'number'" },
	{ name = "field Get on another type's object", call = function() return x:Get(vx.Vector2()) end,
		message = "Error in TypeField_Get (arg 2), expected 'void*' got 'vx::Vector2 *|vx::tVector2< float > *'" },
	{ name = "field Set on nil", call = function() return x:Set(nil, 1.5) end,
		message = "Error in TypeField_Set (arg 2), expected 'void*' got 'nil'" },
	{ name = "field GetType nil", call = function() return x.GetType(nil) end,
		message = "Error in vx::TypeField::GetType (arg 1), expected 'vx::TypeField const *' got 'nil'" },
	{ name = "TypeValue count", call = function() return vx.TypeValue(1) end,
		message = "Error in vx::TypeValue::TypeValue expected 0..0 args, got 1" },
	{ name = "TypeValue Clear nil", call = function() return value.Clear(nil) end,
		message = "Error in vx::TypeValue::Clear (arg 1), expected 'vx::TypeValue *' got 'nil'" },
	{ name = "TypeValue GetType other class", call = function() return value.GetType(v3) end,
		message = "Error in TypeValue_GetType (arg 1), expected 'vx::TypeValue *' got 'vx::Type *'" },
}, function(case) check.raises_exactly(case.message, case.call) end)

-- A value without an engine form is raised as the error itself.
local table_value = {}
local ok, raised = pcall(x.Set, x, point, table_value)
check.equal({ ok, raised == table_value }, { false, true }, "a table cannot be a field value")
print("reflected types bound")
