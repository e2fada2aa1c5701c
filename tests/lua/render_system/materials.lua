-- Render materials and render geometries through the render system's caches from a script: the
-- material members of RenderSystem, RenderMaterial's values and surface shader, the material
-- slots of RenderGeometry, the conversion and saving functions, MaterialValue:GetValue, and the
-- errors a wrong script gets. Runs in a scratch folder (it saves documents).
local check = require("support.assertions")

local renderer = vx.EglRenderer()
check.equal(renderer:Open(16, 16), true, "opens on the offscreen driver")
local rs = vx.RenderSystem()
check.equal(rs:Initialize(renderer), true)

local DEFAULT = "@core/materials/default.mat"
local SURFACE = "@core/surfaces/diffuse_specular.isl"
local DOCUMENT = '<Material Shader="' .. SURFACE .. '"/>'
local Q = "vx::render::RenderSystem::"
vx.MountFileDriver(vx.StdFileDriver(sys.cwd, true), "@scratch/")

-- The material cache: lookups, the load forms, creation from a core material.
check.equal(rs:HasMaterial("never"), nil, "a name never loaded")
check.equal(#rs:GetMaterialCacheContent(), 0, "an empty cache gives an empty table")
local default = rs:LoadMaterial(DEFAULT)
check.equal({ default:GetName(), default:IsReady(), default:IsFailed() }, { DEFAULT, true, false },
	"loaded at once without task workers")
check.equal(rs:HasMaterial(DEFAULT):GetName(), DEFAULT, "cached under its path")
local before = default:get_refcount()
local again = rs:LoadMaterial(DEFAULT, true)
check.equal(default:get_refcount(), before + 1, "(path, use_cache) gives the cached object")
again = nil
check.equal(rs:LoadMaterial(DEFAULT, false):GetName(), DEFAULT, "(path, false) makes a material of its own")
check.cases({
	{ name = "(name, source)", args = { "from_text", DOCUMENT } },
	{ name = "(name, source, format)", args = { "from_xml", DOCUMENT, vx.DocumentFormatXML } },
	{ name = "(name, source, format, use_cache)", args = { "uncached", DOCUMENT, vx.DocumentFormatXML, false } },
}, function(case)
	local m = rs:LoadMaterial(unpack(case.args))
	check.equal({ m:GetName(), m:IsReady(), m:IsFailed() }, { case.args[1], true, false }, case.name)
	check.equal(m:GetSurfaceShader():GetName(), SURFACE, case.name .. ": its surface shader")
end)
-- A number as argument 3 chooses (name, source): the text "1" is no material document.
local numbered = rs:LoadMaterial("numbered", 1)
check.equal(numbered == nil or numbered:IsFailed(), true, "source text \"1\" loads nothing")
check.equal(rs:LoadMaterial("no/such/file.mat"), nil, "a missing file gives nil")

local core = vx.CoreMaterial()
core:SetShader(SURFACE)
core:AddValue("glossiness", 3):GetValue():SetFloat(0.25)
local made = rs:CreateMaterial(core)
check.equal({ made:IsReady(), made:GetFloat("glossiness") }, { true, 0.25 }, "created with the core value")
check.equal(rs:CreateMaterial(nil), nil, "no core material, no render material")
check.equal(rs:CreateMaterial(core, false):GetFloat("glossiness"), 0.25, "uncached creation")

local names = {}
for _, m in ipairs(rs:GetMaterialCacheContent()) do
	names[m:GetName()] = true
end
check.equal({ names[DEFAULT], names.from_text, names.from_xml, names.uncached }, { true, true, true, nil },
	"the cache's content holds the cached loads only")
check.equal(type(vx.RenderMaterialList()), "userdata")

check.cases({
	{ function() rs:CreateMaterial(core, 1) end,
		"Error in " .. Q .. "CreateMaterial (arg 3), expected 'bool' got 'number'" },
	{ function() rs:CreateMaterial(vx.Vector3()) end, "RenderSystem_CreateMaterial (arg 2)" },
	{ function() rs:CreateMaterial() end,
		"Wrong arguments for overloaded function 'RenderSystem_CreateMaterial'\n  Possible C/C++ prototypes are:\n" ..
		"    " .. Q .. "CreateMaterial(vx::core::Material *,bool)\n" ..
		"    " .. Q .. "CreateMaterial(vx::core::Material *)\n" },
	{ function() rs:LoadMaterial() end,
		"Wrong arguments for overloaded function 'RenderSystem_LoadMaterial'\n  Possible C/C++ prototypes are:\n" ..
		"    " .. Q .. "LoadMaterial(char const *,bool)\n" ..
		"    " .. Q .. "LoadMaterial(char const *)\n" ..
		"    " .. Q .. "LoadMaterial(char const *,char const *,vx::DocumentFormat,bool)\n" ..
		"    " .. Q .. "LoadMaterial(char const *,char const *,vx::DocumentFormat)\n" ..
		"    " .. Q .. "LoadMaterial(char const *,char const *)\n" },
	{ function() rs:LoadMaterial("a", "b", "c") end, "LoadMaterial (arg 4)" },
	{ function() rs.HasMaterial(nil, "x") end,
		"Error in " .. Q .. "HasMaterial (arg 1), expected 'vx::render::RenderSystem const *' got 'nil'" },
	{ function() vx.RenderMaterial() end, "attempt to call" },
}, function(case)
	check.raises(case[2], case[1])
end)

-- Values by variable name, whatever the variable's type; a name no variable has reads zeros and
-- writes nothing.
local m = rs:LoadMaterial("values", DOCUMENT)
check.near({ m:GetFloat4("diffuse_color") }, { 0.8, 0.8, 0.8, 1 }, "the surface's default")
m:SetFloat4("diffuse_color", 0.25, 0.5, 0.75, 1)
check.equal({ m:GetFloat4("diffuse_color") }, { 0.25, 0.5, 0.75, 1 })
m:SetFloat("glossiness", 1)
check.equal(m:GetInt("glossiness"), 1065353216, "float bits read as an integer")
m:SetUnsigned2("glossiness", 7, 8)
check.equal({ m:GetInt2("glossiness") }, { 7, 8 })
m:SetInt3("unknown", 1, 2, 3)
check.equal({ m:GetInt4("unknown") }, { 0, 0, 0, 0 }, "a name no variable has")
check.equal(m:GetTexture("diffuse_color"), nil, "a slot without a texture")
check.raises("number must not be negative", function() m:SetUnsigned("glossiness", -1) end)
check.raises("Error in vx::render::Material::SetFloat3 (arg 1)", function() m.SetFloat3(nil, "x", 1, 2, 3) end)

-- A clone keeps the values but is a material of its own.
local clone = m:Clone()
check.equal({ clone:GetFloat4("diffuse_color") }, { 0.25, 0.5, 0.75, 1 }, "the clone has the values")
clone:SetFloat("glossiness", 0.5)
check.equal(m:GetFloat("glossiness") ~= 0.5, true, "writing the clone leaves the original")

-- The surface shader: held by the script's object, replaced, and taken away.
local shader = m:GetSurfaceShader()
check.equal({ shader:GetName(), shader:GetVariableCount() }, { SURFACE, 3 })
m:SetSurfaceShader(nil)
check.equal({ m:IsFailed(), m:GetSurfaceShader() }, { true, nil }, "no shader leaves the material Failed")
check.equal({ m:GetFloat4("diffuse_color") }, { 0, 0, 0, 0 }, "and without values")
check.equal(shader:GetVariableCount(), 3, "the shader the script held lives on")
m:SetSurfaceShader(shader)
check.equal({ m:IsReady(), m:IsFailed() }, { true, false })
check.near({ m:GetFloat4("diffuse_color") }, { 0.8, 0.8, 0.8, 1 }, "a new shader's defaults")
check.raises("RenderMaterial_SetSurfaceShader (arg 2)", function() m:SetSurfaceShader(vx.Vector3()) end)

-- Saving: to a path, to its own name, and the overload error.
m:SetFloat("glossiness", 0.125)
check.equal(vx.SaveRenderMaterial(m, "@scratch/saved.mat"), true)
local back = vx.LoadCoreMaterial("@scratch/saved.mat")
check.equal(back:GetShader(), SURFACE)
check.equal(back:GetValue("glossiness"):GetValue():GetFloat(), 0.125, "the value written")
check.equal(vx.SaveRenderMaterial(rs:LoadMaterial("@scratch/own_name.mat", DOCUMENT)), true, "saved under its name")
check.equal(vx.LoadCoreMaterial("@scratch/own_name.mat"):GetShader(), SURFACE)
check.cases({
	{ function() vx.SaveRenderMaterial(m, "a", "b") end,
		"Wrong arguments for overloaded function 'SaveRenderMaterial'\n  Possible C/C++ prototypes are:\n" ..
		"    vx::render::SaveRenderMaterial(vx::render::Material const &,char const *)\n" ..
		"    vx::render::SaveRenderMaterial(vx::render::Material const &)\n" },
	{ function() vx.SaveRenderMaterial(nil) end,
		"Error in vx::render::SaveRenderMaterial (arg 1), expected 'vx::render::Material const &' got 'nil'" },
}, function(case)
	check.raises(case[2], case[1])
end)

-- MaterialValue:GetValue: a handle on the value inside, which a growing list does not leave
-- pointing at freed memory.
local doc = vx.CoreMaterial()
local value = doc:AddValue("first", 3):GetValue()
value:SetFloat(1)
check.equal(doc:GetValue("first"):GetValue():GetInt(), 1065353216, "written through the handle")
for i = 1, 64 do
	doc:AddValue("more" .. i, 3)
end
check.equal(value:GetFloat(), 1, "the handle reads the moved value")
value:SetFloat(2)
check.equal(doc:GetValue("first"):GetValue():GetFloat(), 2, "and writes it")
local kept = vx.CoreMaterial():AddValue("x", 3):GetValue()
collectgarbage()
collectgarbage()
check.equal(kept:GetFloat(), 0, "the handle keeps its material")
local own = vx.MaterialValue()
local inside = own:GetValue()
inside:SetInt(5)
own = nil
collectgarbage()
collectgarbage()
check.equal(inside:GetInt(), 5, "a value of the script's own outlives its MaterialValue's name")
check.raises("Error in vx::core::MaterialValue::GetValue expected 1..1 args, got 2", function()
	doc:GetValue("first"):GetValue(1)
end)

-- Render geometries: material slots, creation and conversion from core geometry, saving.
local cube_mesh = require("support.core_cube")

local empty = vx.RenderGeometry()
check.equal({ empty:GetMaterial(0), empty:GetMaterialCount(), empty:SetMaterial(0, default) }, { nil, 0, false },
	"a new geometry has no slot")

local mesh = cube_mesh("@scratch/cube.geo")
local cube = rs:CreateGeometry(mesh)
check.equal({ cube:GetName(), cube:IsReady(), cube:GetMaterialCount() }, { "@scratch/cube.geo", true, 1 })
check.equal(rs:HasGeometry("@scratch/cube.geo"):GetName(), "@scratch/cube.geo", "cached under the mesh's name")
check.equal(cube:GetMaterial(0):GetName(), DEFAULT)
check.equal(cube:GetMaterial(1), nil, "past the slots")
check.equal(cube:SetMaterial(0, m), true)
check.equal(cube:GetMaterial(0):GetName(), "values", "the slot takes the new material")
local bounds = cube:GetMinMax()
check.equal({ bounds.mn.x, bounds.mx.z }, { -1, 1 })
check.equal(rs:CreateGeometry(nil), nil)
check.equal(rs:CreateGeometry(mesh, false):IsReady(), true, "uncached creation")

local created = vx.RenderGeometry()
created:Create(rs, cube_mesh("created"))
check.equal({ created:IsReady(), created:GetMaterialCount() }, { true, 1 }, "Create converts at once without workers")
local converted = vx.RenderGeometry()
vx.CoreGeometryToRenderGeometry(rs, mesh, converted)
check.equal({ converted:IsReady(), converted:IsFailed(), converted:GetMinMax().mx.y }, { true, false, 1 })
vx.CoreGeometryToRenderGeometry(rs, nil, converted)
check.equal(converted:IsFailed(), true, "no core geometry fails the conversion")

-- Saving writes the render geometry's materials into the core geometry's document.
check.equal(vx.SaveRenderGeometry(cube, mesh, "@scratch/saved.geo"), true)
local reread = vx.LoadCoreGeometry("@scratch/saved.geo")
check.equal({ reread:GetPolygonCount(), reread:GetMaterial(0) }, { 6, "values" })
check.equal(vx.SaveRenderGeometry(cube, mesh), true, "saved under the core geometry's name")
check.equal(vx.LoadCoreGeometry("@scratch/cube.geo"):GetVertexCount(), 8)
check.equal(vx.SaveRenderGeometry(cube, vx.CoreGeometry(), "@scratch/mismatch.geo"), false,
	"a core geometry of another material count is refused")

-- Nothing to convert from, or nothing to convert with: a failed or material-less geometry, no crash.
local nothing = vx.RenderGeometry()
nothing:Create(nil, nil)
check.equal(nothing:IsFailed(), true, "Create without a render system or a mesh fails")
local without_system = vx.RenderGeometry()
vx.CoreGeometryToRenderGeometry(nil, cube_mesh("no system"), without_system)
check.equal({ without_system:GetMaterialCount(), without_system:GetMaterial(0) }, { 1, nil },
	"no render system loads no material")
check.equal(without_system:SetMaterial(0, nil), true, "a slot may be emptied")
check.equal(vx.SaveRenderGeometry(without_system, cube_mesh("x"), "@scratch/empty_slot.geo"), true)

local G = "vx::render::Geometry::"
check.cases({
	{ function() rs:CreateGeometry(mesh, 1) end,
		"Error in " .. Q .. "CreateGeometry (arg 3), expected 'bool' got 'number'" },
	{ function() cube:GetMaterial(-1) end, "number must not be negative" },
	{ function() cube:SetMaterial(0, vx.Vector3()) end, "RenderGeometry_SetMaterial (arg 3)" },
	{ function() cube.GetMaterial(nil, 0) end, "Error in " .. G .. "GetMaterial (arg 1)" },
	{ function() vx.CoreGeometryToRenderGeometry(rs, mesh) end,
		"Error in vx::render::CoreGeometryToRenderGeometry expected 3..3 args, got 2" },
	{ function() vx.SaveRenderGeometry(cube) end,
		"Wrong arguments for overloaded function 'SaveRenderGeometry'\n  Possible C/C++ prototypes are:\n" ..
		"    vx::render::SaveRenderGeometry(vx::render::Geometry const &,vx::core::Geometry &,char const *)\n" ..
		"    vx::render::SaveRenderGeometry(vx::render::Geometry const &,vx::core::Geometry &)\n" },
	{ function() vx.SaveRenderGeometry(cube, nil) end, "(arg 2), expected 'vx::core::Geometry &' got 'nil'" },
	{ function() vx.RenderPass() end, "attempt to call" },
}, function(case)
	check.raises(case[2], case[1])
end)

cube, created, converted, m, clone, made, default = nil, nil, nil, nil, nil, nil, nil
collectgarbage()
rs:Free()
renderer:Close()
