-- The Lua classes CoreMaterial and MaterialValue and the material documents: values found and
-- added by name, handles that follow their value when the list grows and raise once it is gone,
-- the type cut to its byte, saving and loading, and the argument errors. RenderMaterial has no
-- constructor.
local check = require("support.assertions")

local m = vx.CoreMaterial()
check.equal(m:GetShader(), "")
m:SetShader("@core/surfaces/default.isl")
check.equal(m:GetShader(), "@core/surfaces/default.isl")
m:SetShader(nil)
check.equal(m:GetShader(), "")
check.equal(m:GetValue("albedo"), nil)

-- AddValue twice gives one value; the second call keeps its type.
local first = m:AddValue("albedo", vx.ShaderVector3 or 5)
check.equal(first:GetName(), "albedo")
check.equal(first:GetType(), 5)
local again = m:AddValue("albedo", 3)
check.equal(again:GetType(), 5)
again:SetType(3.7)
check.equal(first:GetType(), 3, "both handles name one value")
check.equal(m:GetValue("albedo"):GetType(), 3)

-- Handles stay usable after the list grows and moves.
for i = 1, 40 do
	m:AddValue("v" .. i, 1)
end
check.equal(first:GetName(), "albedo")
first:SetName("colour")
check.equal(m:GetValue("colour"):GetType(), 3)
check.equal(m:GetValue("albedo"), nil)
check.equal(m:GetValue("v40"):GetName(), "v40")
-- A nil name finds a value whose name is empty.
check.equal(m:GetValue(nil), nil)
m:AddValue(nil, 1)
check.equal(m:GetValue(nil):GetName(), "")

-- A value constructed from Lua belongs to no material.
local own = vx.MaterialValue()
check.equal(own:GetName(), "")
check.equal(own:GetType(), 0)
own:SetName("x")
own:SetType(259)
check.equal(own:GetName(), "x")
check.equal(own:GetType(), 3, "the type keeps its low byte")

-- Documents: by extension with two arguments; a missing file gives nil.
vx.MountFileDriver(vx.StdFileDriver(sys.cwd, true), "@scratch/")
check.equal(vx.SaveCoreMaterial("@scratch/m.json", m), true)
local loaded = vx.LoadCoreMaterial("@scratch/m.json")
check.equal(loaded:GetValue("colour"):GetType(), 3)
check.equal(vx.SaveCoreMaterial("@scratch/m.xml", m, vx.DocumentFormatXML), true)
check.equal(vx.LoadCoreMaterial("@scratch/m.xml"):GetValue("v1"):GetType(), 1)
check.equal(vx.LoadCoreMaterial("@scratch/missing.json"), nil)
check.equal(vx.SaveCoreMaterial("@scratch/m.json", nil), false)

-- A handle keeps its material alive after the script dropped it.
local short = vx.LoadCoreMaterial("@scratch/m.json")
local last = short:GetValue("v40")
short = nil
collectgarbage()
check.equal(last:GetName(), "v40", "the handle holds its material")

local save_overload = "Wrong arguments for overloaded function 'SaveCoreMaterial'\n  Possible C/C++ prototypes are:\n" ..
	"    SaveCoreMaterial(char const *,vx::core::Material *,vx::DocumentFormat)\n" ..
	"    SaveCoreMaterial(char const *,vx::core::Material *)\n"
check.cases({
	{ name = "save with one argument", fn = function() vx.SaveCoreMaterial("x.json") end, message = save_overload },
	{ name = "nil object", fn = function() m.GetShader(nil) end,
	  message = "Error in vx::core::Material::GetShader (arg 1), expected 'vx::core::Material const *' got 'nil'" },
	{ name = "table as name", fn = function() m:AddValue({}, 1) end,
	  message = "Error in vx::core::Material::AddValue (arg 2), expected 'char const *' got 'table'" },
	{ name = "constructor with an argument", fn = function() vx.CoreMaterial(1) end,
	  message = "Error in vx::core::Material::Material expected 0..0 args, got 1" },
}, function(case)
	check.raises_exactly(case.message, case.fn)
end)
check.raises("attempt to call", function() return vx.RenderMaterial() end)
check.equal(type(vx.CoreShader()), "userdata")
