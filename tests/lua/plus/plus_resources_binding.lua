-- Plus resources, the clock, the generated primitives and the camera controller classes from a
-- script: how each overloaded name picks its form, the texts of its errors, the defaults the
-- shorter forms pass, the render system's caches behind the loads, hostile counts refused, and a
-- loaded geometry drawn and read back.
local check = require("support.assertions")
local deadline = require("support.deadline")
local plus = vx.GetPlus()
local DEFAULT = "@core/materials/default.mat"

local function overload_error(symbol, qualified, prototypes)
	local lines = {}
	for i, parameters in ipairs(prototypes) do
		lines[i] = "    " .. qualified .. parameters .. "\n"
	end
	return "Wrong arguments for overloaded function '" .. symbol .. "'\n  Possible C/C++ prototypes are:\n" ..
		table.concat(lines)
end
local function kind(name, arg, expected, got)
	return string.format("Error in %s (arg %d), expected '%s' got '%s'", name, arg, expected, got)
end
local function count(name, low, high, got)
	return string.format("Error in %s expected %d..%d args, got %d", name, low, high, got)
end

local function shorter(full, down_to)
	local list = {}
	for n = #full, down_to, -1 do
		list[#list + 1] = "(" .. table.concat(full, ",", 1, n) .. ")"
	end
	return list
end
local S = "char const *"
local cube_error = overload_error("Plus_CreateCube", "vx::Plus::CreateCube",
	shorter({ "float", "float", "float", S, S }, 0))
local sphere_error = overload_error("Plus_CreateSphere", "vx::Plus::CreateSphere",
	shorter({ "float", "int", "int", S, S }, 0))
local capsule_error = overload_error("Plus_CreateCapsule", "vx::Plus::CreateCapsule",
	shorter({ "float", "float", "int", "int", S, S }, 0))
local heightmap_error = overload_error("Plus_CreateGeometryFromHeightmap", "vx::Plus::CreateGeometryFromHeightmap",
	shorter({ "int", "int", "vx::array< float > const &", "float", S, S }, 3))
local create_error = overload_error("Plus_CreateGeometry", "vx::Plus::CreateGeometry",
	{ "(vx::core::Geometry *,bool)", "(vx::core::Geometry *)" })
local fps_error = overload_error("new_FPSController", "vx::FPSController::FPSController",
	shorter({ "float", "float", "float", "float", "float" }, 0))

-- Before any renderer: the loaders have no render system and answer nil.
check.equal({ plus:LoadMaterial(DEFAULT), plus:LoadGeometry("x.geo"), plus:CreateGeometry(plus:CreateCube()) },
	{ nil, nil, nil }, "no render system")

check.cases({
	{ name = "LoadMaterial, no path", f = function() plus:LoadMaterial() end,
		text = count("vx::Plus::LoadMaterial", 2, 2, 1) },
	{ name = "LoadMaterial, two paths", f = function() plus:LoadMaterial("a", "b") end,
		text = count("vx::Plus::LoadMaterial", 2, 2, 3) },
	{ name = "LoadGeometry, a table", f = function() plus:LoadGeometry({}) end,
		text = kind("vx::Plus::LoadGeometry", 2, S, "table") },
	{ name = "GetClock, an argument", f = function() plus:GetClock(1) end,
		text = count("vx::Plus::GetClock", 1, 1, 2) },
	{ name = "CreateGeometry, nothing", f = function() plus:CreateGeometry() end, text = create_error },
	{ name = "CreateGeometry, three", f = function() plus:CreateGeometry(nil, true, true) end, text = create_error },
	{ name = "CreateGeometry, a number for the flag", f = function() plus:CreateGeometry(nil, 1) end,
		text = kind("vx::Plus::CreateGeometry", 3, "bool", "number") },
	{ name = "CreateGeometry, another class", f = function() plus:CreateGeometry(vx.Vector3()) end,
		text = "Error in Plus_CreateGeometry (arg 2), expected 'vx::core::Geometry *' got 'vx::Vector3 *'" },
	{ name = "CreateCube, six", f = function() plus:CreateCube(1, 1, 1, nil, nil, 1) end, text = cube_error },
	{ name = "CreateCube, a word", f = function() plus:CreateCube("wide") end,
		text = kind("vx::Plus::CreateCube", 2, "float", "string") },
	{ name = "CreateCube, a table for the material", f = function() plus:CreateCube(1, 1, 1, {}) end,
		text = kind("vx::Plus::CreateCube", 5, S, "table") },
	{ name = "CreateSphere, seven", f = function() plus:CreateSphere(1, 2, 3, nil, nil, 6) end, text = sphere_error },
	{ name = "CreateSphere, a table for a count", f = function() plus:CreateSphere(1, {}) end,
		text = kind("vx::Plus::CreateSphere", 3, "int", "table") },
	{ name = "CreateCapsule, seven after the object", f = function() plus:CreateCapsule(1, 2, 3, 4, nil, nil, 7) end,
		text = capsule_error },
	{ name = "CreateCone, a boolean", f = function() plus:CreateCone(true) end,
		text = kind("vx::Plus::CreateCone", 2, "float", "boolean") },
	{ name = "CreateCylinder, a boolean count", f = function() plus:CreateCylinder(1, 1, false) end,
		text = kind("vx::Plus::CreateCylinder", 4, "int", "boolean") },
	{ name = "CreatePlane, a table name", f = function() plus:CreatePlane(1, 1, 1, nil, {}) end,
		text = kind("vx::Plus::CreatePlane", 6, S, "table") },
	{ name = "heightmap, no heights", f = function() plus:CreateGeometryFromHeightmap(2, 2) end,
		text = heightmap_error },
	{ name = "heightmap, a number for the heights", f = function() plus:CreateGeometryFromHeightmap(2, 2, 5) end,
		text = "Expected a table of float, got number" },
	{ name = "heightmap, nil for the heights", f = function() plus:CreateGeometryFromHeightmap(2, 2, nil) end,
		text = "Expected a table of float, got nil" },
	{ name = "heightmap, the scale checked before the heights are read",
		f = function() plus:CreateGeometryFromHeightmap(2, 2, 5, "big") end,
		text = kind("vx::Plus::CreateGeometryFromHeightmap", 5, "float", "string") },
	{ name = "heightmap, the name checked before the heights are read",
		f = function() plus:CreateGeometryFromHeightmap(2, 2, "x", 1, nil, {}) end,
		text = kind("vx::Plus::CreateGeometryFromHeightmap", 7, S, "table") },
	-- nil or another object in place of the Plus object.
	{ name = "CreateCube on nil", f = function() plus.CreateCube(nil) end,
		text = kind("vx::Plus::CreateCube", 1, "vx::Plus *", "nil") },
	{ name = "GetClock on nil", f = function() plus.GetClock(nil) end,
		text = kind("vx::Plus::GetClock", 1, "vx::Plus const *", "nil") },
	{ name = "LoadMaterial on nil", f = function() plus.LoadMaterial(nil, DEFAULT) end,
		text = kind("vx::Plus::LoadMaterial", 1, "vx::Plus *", "nil") },
	{ name = "CreateGeometry on a vector", f = function() plus.CreateGeometry(vx.Vector3(), nil) end,
		text = "Error in Plus_CreateGeometry (arg 1), expected 'vx::Plus *' got 'vx::Vector3 *'" },
	-- The controller classes.
	{ name = "FPSController, six numbers", f = function() vx.FPSController(1, 2, 3, 4, 5, 6) end, text = fps_error },
	{ name = "FPSController, a word", f = function() vx.FPSController(0, "up") end,
		text = kind("vx::FPSController::FPSController", 2, "float", "string") },
	{ name = "OrbitalController, an argument", f = function() vx.OrbitalController(1) end,
		text = count("vx::OrbitalController::OrbitalController", 0, 0, 1) },
	{ name = "Update, a number", f = function() vx.FPSController():Update(0.1) end,
		text = kind("vx::FPSController::Update", 2, "vx::time", "number") },
	{ name = "Update, nil", f = function() vx.FPSController():Update(nil) end,
		text = kind("vx::FPSController::Update", 2, "vx::time", "nil") },
	{ name = "orbital Update, a number", f = function() vx.OrbitalController():Update(1) end,
		text = kind("vx::OrbitalController::Update", 2, "vx::time", "number") },
	{ name = "UpdateAndApplyToNode, the dt first",
		f = function() vx.OrbitalController():UpdateAndApplyToNode(vx.time(1), vx.time(1)) end,
		text = "Error in OrbitalController_UpdateAndApplyToNode (arg 2), expected 'vx::core::Node *' got 'vx::time *'" },
	{ name = "SetPos, two numbers", f = function() vx.FPSController():SetPos({ 1, 2 }) end,
		text = "Error in FPSController_SetPos (arg 2), expected 'vx::Vector3 const &' got 'table'" },
	{ name = "SetRot, a number", f = function() vx.FPSController():SetRot(1) end,
		text = "Error in FPSController_SetRot (arg 2), expected 'vx::Vector3 const &' got 'number'" },
	{ name = "ApplyToNode, a vector", f = function() vx.FPSController():ApplyToNode(vx.Vector3()) end,
		text = "Error in FPSController_ApplyToNode (arg 2), expected 'vx::core::Node *' got 'vx::Vector3 *'" },
	{ name = "SetSmoothFactor, one", f = function() vx.FPSController():SetSmoothFactor(1) end,
		text = count("vx::FPSController::SetSmoothFactor", 3, 3, 2) },
	{ name = "GetPos on nil", f = function() vx.FPSController().GetPos(nil) end,
		text = kind("vx::FPSController::GetPos", 1, "vx::FPSController const *", "nil") },
	{ name = "Update on nil", f = function() vx.FPSController().Update(nil, vx.time(1)) end,
		text = kind("vx::FPSController::Update", 1, "vx::FPSController *", "nil") },
	{ name = "orbital ApplyToNode on an FPS controller",
		f = function() vx.OrbitalController().ApplyToNode(vx.FPSController(), nil) end,
		text = "Error in OrbitalController_ApplyToNode (arg 1), expected 'vx::OrbitalController *' got " ..
			"'vx::FPSController *'" },
}, function(case)
	check.raises_exactly(case.text, case.f)
end)

-- The controllers: made with defaults, copies out, both forms of a vector in.
local fps = vx.FPSController()
check.equal({ fps:GetPos().x, fps:GetPos().y, fps:GetPos().z }, { 0, 0, 0 })
fps = vx.FPSController(0, 2)
local pos = fps:GetPos()
check.equal({ pos.x, pos.y, pos.z }, { 0, 2, 0 })
pos.y = 9
check.equal(fps:GetPos().y, 2, "a copy: changing it leaves the controller")
check.equal(rawequal(fps:GetPos(), fps:GetPos()), false, "a new Vector3 each time")
fps:SetPos({ 1, 2, 3 })
local from_table = fps:GetPos()
fps:SetPos(vx.Vector3(0, 0, 0))
fps:SetPos(vx.Vector3(1, 2, 3))
check.equal(fps:GetPos() == from_table, true, "a table of three and a Vector3 alike")
fps:SetRot({ 0.5, "0.25", 0 })
check.equal({ fps:GetRot().x, fps:GetRot().y }, { 0.5, 0.25 }, "numeric texts pass")
fps:ApplyToNode(nil)
fps:UpdateAndApplyToNode(nil, vx.time(0.1))
check.equal({ fps:GetPos().x, fps:GetRot().x }, { 0, 0 }, "back on the targets: the update ran")
local orbit = vx.OrbitalController()
orbit:ApplyToNode(nil)
orbit:UpdateAndApplyToNode(vx.Node("no transform"), vx.time(0.1))
local node = vx.Node("camera")
node:AddComponent(vx.Transform())
orbit:UpdateAndApplyToNode(node, vx.time(0.1))
check.near(node:GetTransform():GetPosition(), { x = 0, y = 0, z = -10 }, "the target starts at the origin", 1e-5)
fps, orbit = nil, nil
collectgarbage()

-- The clock: a new time on each call.
local c1, c2 = plus:GetClock(), plus:GetClock()
check.equal(rawequal(c1, c2), false)
check.equal(c1 == c2, true)

-- With a renderer and its render system.
vx.MountFileDriver(vx.StdFileDriver(sys.cwd, true), "@scratch/")
check.equal(plus:RenderInit(64, 48, 1, 2), true, "set up")

-- The names each shorter form gives, read from the render geometry named after the core one.
local function name_of(core)
	return plus:CreateGeometry(core, false):GetName()
end
check.cases({
	{ f = function() return plus:CreateCube() end, name = "@gen/cube_1.0000_1.0000_1.0000_" .. DEFAULT },
	{ f = function() return plus:CreateCube(2) end, name = "@gen/cube_2.0000_1.0000_1.0000_" .. DEFAULT },
	{ f = function() return plus:CreateCube(1, 1, 1, nil, "box") end, name = "box" },
	{ f = function() return plus:CreateCube(0.5, 1, 1, "red.mat") end, name = "@gen/cube_0.5000_1.0000_1.0000_red.mat" },
	{ f = function() return plus:CreateSphere(1) end, name = "@gen/sphere_1.0000_6_16_" .. DEFAULT },
	{ f = function() return plus:CreateSphere(1, 8) end, name = "@gen/sphere_1.0000_8_16_" .. DEFAULT },
	{ f = function() return plus:CreateSphere("1.5", 8.9, -0.9 + 4) end, name = "@gen/sphere_1.5000_8_3_" .. DEFAULT },
	{ f = function() return plus:CreatePlane(1, 1, 4) end, name = "@gen/plane_1.0000_1.0000_4_" .. DEFAULT },
	{ f = function() return plus:CreateCone() end, name = "@gen/cone_0.5000_1.0000_16_" .. DEFAULT },
	{ f = function() return plus:CreateCylinder(2, 3) end, name = "@gen/cylinder_2.0000_3.0000_16_" .. DEFAULT },
	{ f = function() return plus:CreateCapsule() end, name = "@gen/capsule_0.5000_2.0000_6_16_" .. DEFAULT },
	{ f = function() return plus:CreateCapsule(1, 4, 2) end, name = "@gen/capsule_1.0000_4.0000_2_16_" .. DEFAULT },
	{ f = function() return plus:CreateGeometryFromHeightmap(2, 3, { 0, 1, 2, 3, 4, 5 }) end,
		name = "@gen/geo_heightmap_2_3_1.0000" },
	{ f = function() return plus:CreateGeometryFromHeightmap(2, 2, { 0, "x", {}, 1 }, 2, "m.mat", nil) end,
		name = "@gen/geo_heightmap_2_2_2.0000" },
}, function(case)
	check.equal(name_of(case.f()), case.name)
end)
check.equal(plus:CreateCube(1, 1, 1, "red.mat", "box"):GetMaterial(0), "red.mat", "a name leaves the material")
check.equal(plus:CreateCube():GetMaterial(0), DEFAULT)
check.equal(plus:CreateGeometryFromHeightmap(2, 2, { 1, 2, 3 }), nil, "a table of the wrong length")
check.equal(plus:CreateGeometryFromHeightmap(2, 2, {}), nil, "an empty table")
check.equal(plus:CreateGeometry(nil), nil)

-- Counts the generators cannot build with are refused with nil; past 16 and 32 bits too. Sizes
-- that are not numbers build a mesh that draws nothing harmful.
check.cases({
	{ name = "no slices", f = function() return plus:CreateSphere(1, 6, 0) end },
	{ name = "negative rings", f = function() return plus:CreateSphere(1, -1) end },
	{ name = "slices past 16 bits", f = function() return plus:CreateCone(1, 1, 65536) end },
	{ name = "slices of 2^31", f = function() return plus:CreateCylinder(1, 1, 2 ^ 31) end },
	{ name = "slices past 32 bits", f = function() return plus:CreateCapsule(1, 2, 6, 2 ^ 32 + 3) end },
	{ name = "rings past 32 bits", f = function() return plus:CreateSphere(1, -2 ^ 33) end },
	{ name = "a plane of 2^31 subdivisions", f = function() return plus:CreatePlane(1, 1, 2 ^ 31 - 1) end },
	{ name = "a plane of 65535 squared quads", f = function() return plus:CreatePlane(1, 1, 65535) end },
	{ name = "a sphere of 65535 by 65535", f = function() return plus:CreateSphere(1, 65535, 65535) end },
	{ name = "no subdivisions", f = function() return plus:CreatePlane(1, 1, 0) end },
	{ name = "NaN count", f = function() return plus:CreatePlane(1, 1, 0 / 0) end },
	{ name = "a heightmap of 2^16 by 2^16", f = function() return plus:CreateGeometryFromHeightmap(65536, 65536, {}) end },
	{ name = "a heightmap of negative size", f = function() return plus:CreateGeometryFromHeightmap(-1, 0, {}) end },
	{ name = "a heightmap whose product wraps to 1", f = function()
		return plus:CreateGeometryFromHeightmap(65537, 65535 * 65537 + 2, { 1 })
	end },
}, function(case)
	check.equal(case.f(), nil)
end)
local nan = 0 / 0
for _, core in ipairs({ plus:CreateCube(nan, nan, nan), plus:CreateSphere(nan), plus:CreatePlane(1 / 0, -1 / 0) }) do
	local drawn = plus:CreateGeometry(core)
	deadline.wait_until("a NaN mesh's conversion", function() return drawn:IsReady() end)
	plus:Clear()
	plus:Geometry3D(0, 0, 0, drawn)
	plus:Flip()
end

-- The caches: equal generated names share one render geometry; without the cache each call
-- makes a new one; the same material path gives the same material, loaded once.
local a, b = plus:CreateCube(), plus:CreateCube()
check.equal(a == b, false, "two core geometries")
check.equal(plus:CreateGeometry(a) == plus:CreateGeometry(b, true), true, "one cached render geometry")
check.equal(plus:CreateGeometry(a, false) == plus:CreateGeometry(a, false), false, "new ones outside the cache")
local material = plus:LoadMaterial(DEFAULT)
check.equal(material ~= nil, true)
check.equal(plus:LoadMaterial(DEFAULT) == material, true, "cached")
check.equal({ plus:LoadMaterial(nil), plus:LoadMaterial("@scratch/no such.mat"), plus:LoadGeometry(nil),
	plus:LoadGeometry("@scratch/no such.geo") }, { nil, nil, nil, nil }, "nothing to load")

-- Outside the cache the box holds the only reference once the conversion has run.
local lonely = plus:CreateGeometry(plus:CreateCube(1, 1, 1, nil, "lonely"), false)
collectgarbage()
collectgarbage()
deadline.wait_until("the lonely geometry", function() return lonely:IsReady() end)
check.equal(lonely:GetName(), "lonely")
check.equal(lonely:get_refcount(), 1, "held by its box alone")

-- A generated box saved as a core geometry file, loaded back and drawn: lit at the centre, black
-- at the corners.
check.equal(vx.SaveCoreGeometry("@scratch/box.geo", plus:CreateCube(2, 2, 2)), true, "saved")
local loaded = plus:LoadGeometry("@scratch/box.geo")
check.equal(loaded ~= nil, true, "loaded")
check.equal(plus:LoadGeometry("@scratch/box.geo") == loaded, true, "the cache's")
deadline.wait_until("the loaded geometry", function() return loaded:IsReady() end)
local capture = vx.Picture()
plus:Clear()
plus:SetCamera3D(0, 0, -5)
plus:Geometry3D(0, 0, 0, loaded)
plus:Flip()
check.equal(plus:GetRendererAsync():CaptureFramebuffer(capture):get(), true, "captured")
local function lit(x, y)
	local c = capture:GetPixelRGBA(x, y)
	return c.x + c.y + c.z > 0
end
check.equal({ lit(32, 24), lit(28, 20), lit(1, 1), lit(62, 46) }, { true, true, false, false }, "the box drawn")

loaded, material, lonely, a, b = nil, nil, nil, nil, nil
collectgarbage()
plus:RenderUninit()
print("the Plus resources and controllers bind")
