-- The Lua class CoreGeometry and the geometry documents: building a triangle, the overloads and
-- their messages, reads past the end giving nil, material slots, lists read from tables, merging,
-- saving and loading, and the argument errors.
local check = require("support.assertions")
local G = vx.CoreGeometry

local function triangle()
	local g = G()
	check.equal(g:AllocateVertex(3), true)
	check.equal(g:SetVertex(0, 0, 0, 0), true)
	check.equal(g:SetVertex(1, vx.Vector3(1, 0, 0)), true)
	check.equal(g:SetVertex(2, { 0, 1, 0 }), true)
	check.equal(g:AllocatePolygon(1), true)
	check.equal(g:SetPolygon(0, 3, 0), true)
	check.equal(g:AllocatePolygonBinding(), true)
	check.equal(g:SetPolygonBinding(0, { 0, 1, 2 }), true)
	check.equal(g:AllocateMaterialTable(1), true)
	check.equal(g:SetMaterial(0, "@core/materials/default.mat"), true)
	return g
end

-- Building and reading back.
local g = triangle()
check.equal(g:Validate(), true)
check.equal(g:GetVertexCount(), 3)
check.equal(g:GetPolygonCount(), 1)
check.equal(g:ComputePolygonBindingCount(), 3)
check.equal(g:GetPolygonVertexCount(0), 3)
check.equal(g:GetPolygonMaterialIndex(0), 0)
check.equal(g:GetPolygonVertexCount(5), 0, "a polygon out of range")
check.near(g:GetVertex(1), { x = 1, y = 0, z = 0 })
check.near(g:GetVertex(2), { x = 0, y = 1, z = 0 })
check.equal(g:GetMaterialCount(), 1)
check.equal(g:GetMaterial(0), "@core/materials/default.mat")
check.equal(g:ComputeVertexNormal(), true)
check.equal(g:GetVertexNormalCount(), 3)
check.near(g:GetVertexNormal(0), { x = 0, y = 0, z = 1 }, "the normal of the triangle", 1e-5)

-- The three forms of SetVertex store the same position; the string "8" counts.
check.cases({
	{ name = "numbers", args = { 1, 2, 3 } },
	{ name = "Vector3", args = { vx.Vector3(1, 2, 3) } },
	{ name = "table", args = { { 1, 2, 3 } } },
}, function(case)
	local h = G()
	check.equal(h:AllocateVertex("8"), true)
	check.equal(h:GetVertexCount(), 8)
	check.equal(h:SetVertex(7, unpack(case.args)), true)
	check.near(h:GetVertex(7), { x = 1, y = 2, z = 3 })
	check.equal(h:AllocateVertexNormal(8), true)
	check.equal(h:SetVertexNormal(7, unpack(case.args)), true)
	check.near(h:GetVertexNormal(7), { x = 1, y = 2, z = 3 })
end)

-- Counts whose storage no process could hold are refused, leaving the geometry as it was.
local big = triangle()
for _, case in ipairs({ { "AllocateVertex", 4294967295 }, { "AllocateVertexNormal", 2 ^ 31 }, { "AllocateRgb", 2 ^ 30 },
	{ "AllocatePolygon", 4294967295 }, { "AllocateMaterialTable", 4294967295 }, { "AllocateVertexTangent", 2 ^ 30 } }) do
	check.equal(big[case[1]](big, case[2]), false, case[1])
end
check.equal(big:AllocateUVChannels(255, 4294967295), false)
check.equal(big:GetVertexCount(), 3)
check.equal(big:Validate(), true)

-- Reads past the end: nil (vectors, colours, material paths), (0, 0) for UVs.
local empty = G()
check.equal(empty:GetVertex(0), nil)
check.equal(empty:GetVertexNormal(0), nil)
check.equal(empty:GetRgb(0), nil)
check.near(empty:GetUV(3, 3), { x = 0, y = 0 })
check.equal(g:GetMaterial(-1), nil)
check.equal(g:GetMaterial(1), nil, "the slot count")
local unnamed = G()
unnamed:AllocateMaterialTable(2)
check.equal(unnamed:GetMaterial(1), nil, "a slot never named")

-- Colours and UVs from tables.
check.equal(g:AllocateRgb(3), true)
check.equal(g:SetRgb(0, { vx.Color(1, 0, 0, 1), vx.Color(0, 1, 0, 1), vx.Color(0, 0, 1, 1) }), true)
check.near(g:GetRgb(2), { r = 0, g = 0, b = 1, a = 1 })
check.equal(g:GetRgbCount(), 3)
check.equal(g:AllocateUVChannels(1, 3), true)
check.equal(g:SetUV(0, 0, { vx.Vector2(0.5, 0.25), vx.Vector2(1, 1), vx.Vector2(0, 0) }), true)
check.near(g:GetUV(0, 0), { x = 0.5, y = 0.25 })
check.equal(g:GetUVCount(), 1)
check.equal(g:ComputeVertexTangent(), true)
check.equal(g:GetVertexTangentCount(), 3)
g:ReverseTangentFrame(true, false)

-- Merging: counts must match.
check.equal(vx.GeometryMerge("m", { g, g }, { vx.Matrix4() }), nil)
local merged = vx.GeometryMerge("m", { g }, { vx.Matrix4() })
check.equal(merged:GetVertexCount(), 3)
check.equal(merged:GetPolygonCount(), 1)

-- Saving by extension (two arguments) and loading back; a missing file gives nil. The scratch
-- folder is mounted under "@scratch/".
vx.MountFileDriver(vx.StdFileDriver(sys.cwd, true), "@scratch/")
check.equal(vx.SaveCoreGeometry("@scratch/triangle.json", g), true)
local loaded = vx.LoadCoreGeometry("@scratch/triangle.json")
check.equal(loaded:GetVertexCount(), 3)
check.equal(loaded:GetMaterial(0), "@core/materials/default.mat")
check.equal(vx.SaveCoreGeometry("@scratch/triangle.xml", g, vx.DocumentFormatXML), true)
check.equal(vx.LoadCoreGeometry("@scratch/triangle.xml"):GetPolygonCount(), 1)
check.equal(vx.LoadCoreGeometry("@scratch/missing.json"), nil)
check.equal(vx.SaveCoreGeometry("@scratch/triangle.json", nil), false)

-- Argument errors, with the texts scripts see.
local overload = "Wrong arguments for overloaded function 'CoreGeometry_SetVertex'\n  Possible C/C++ prototypes are:\n" ..
	"    vx::core::Geometry::SetVertex(uint,vx::Vector3 const &)\n" ..
	"    vx::core::Geometry::SetVertex(uint,float const,float const,float const)\n"
local save_overload = "Wrong arguments for overloaded function 'SaveCoreGeometry'\n  Possible C/C++ prototypes are:\n" ..
	"    SaveCoreGeometry(char const *,vx::core::Geometry *,vx::DocumentFormat)\n" ..
	"    SaveCoreGeometry(char const *,vx::core::Geometry *)\n"
local iso = vx.IsoSurface()
check.cases({
	{ name = "class with an argument", fn = function() return G(1) end,
	  message = "Error in vx::core::Geometry::Geometry expected 0..0 args, got 1" },
	{ name = "no count", fn = function() return g:AllocateVertex() end,
	  message = "Error in vx::core::Geometry::AllocateVertex expected 2..2 args, got 1" },
	{ name = "negative count", fn = function() return g:AllocateVertex(-1) end, message = "number must not be negative" },
	{ name = "table as name", fn = function() return g:SetName({}) end,
	  message = "Error in vx::core::Geometry::SetName (arg 2), expected 'char const *' got 'table'" },
	{ name = "wrong class", fn = function() return g.SetName(iso, "x") end,
	  message = "Error in CoreGeometry_SetName (arg 1), expected 'vx::core::Geometry *' got 'vx::core::IsoSurface *'" },
	{ name = "nil object", fn = function() return g.SetName(nil, "x") end,
	  message = "Error in vx::core::Geometry::SetName (arg 1), expected 'vx::core::Geometry *' got 'nil'" },
	{ name = "number as flag", fn = function() return g:ComputeVertexTangent(1) end,
	  message = "Error in vx::core::Geometry::ComputeVertexTangent (arg 2), expected 'bool' got 'number'" },
	{ name = "index alone", fn = function() return g:SetVertex(0) end, message = overload },
	{ name = "two numbers", fn = function() return g:SetVertex(0, 1, 2) end, message = overload },
	{ name = "negative index", fn = function() return g:SetVertex(-1, 1, 2, 3) end, message = "number must not be negative" },
	{ name = "not a table of colours", fn = function() return g:SetRgb(0, 5) end, message = "Expected a table of Color, got number" },
	{ name = "a number in the colours", fn = function() return g:SetRgb(0, { 1 }) end,
	  message = "Table element 1 type is not Color but number" },
	{ name = "not a table of geometries", fn = function() return vx.GeometryMerge("m", 1, {}) end,
	  message = "Expected a table of Geometry, got number" },
	{ name = "save with one argument", fn = function() return vx.SaveCoreGeometry("x.json") end, message = save_overload },
}, function(case)
	check.raises_exactly(case.message, case.fn)
end)

-- The tables of positions stay read-only: a geometry kept by Lua lives on until collected.
check.equal(vx.GeometryArray() ~= nil, true)
collectgarbage()
