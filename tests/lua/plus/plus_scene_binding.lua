-- The scene helpers and the audio getters of the Lua class Plus before any renderer: the forms
-- each count picks and what they pass for the rest, the texts of their errors, and what the nodes
-- hold (a generated mesh's object has no geometry without a render system).
local check = require("support.assertions")
local plus = vx.GetPlus()
local I = vx.Matrix4.Identity

-- Every prototype of a helper, longest first, each shorter one lacking the last parameter.
local longest = {
	NewScene = { "", { "bool", "bool" } },
	AddDummy = { "", { "vx::core::Scene *", "vx::Matrix4" }, 1 },
	AddCamera = { "", { "vx::core::Scene *", "vx::Matrix4", "bool", "bool" }, 1 },
	AddLight = { "", { "vx::core::Scene *", "vx::Matrix4", "vx::core::Light::Model", "float", "bool", "vx::Color",
		"vx::Color" }, 1 },
	AddObject = { "", { "vx::core::Scene *", "vx::render::Geometry *", "vx::Matrix4" }, 2 },
	AddGeometry = { "", { "vx::core::Scene *", "char const *", "vx::Matrix4" }, 2 },
	AddPlane = { "", { "vx::core::Scene *", "vx::Matrix4", "float", "float", "char const *" }, 1 },
	AddCube = { "", { "vx::core::Scene *", "vx::Matrix4", "float", "float", "float", "char const *" }, 1 },
	AddSphere = { "", { "vx::core::Scene *", "vx::Matrix4", "float", "int", "int", "char const *" }, 1 },
	AddGeometryFromHeightmap = { "", { "vx::core::Scene *", "vx::Matrix4", "int", "int",
		"vx::array< float > const &", "float", "char const *" }, 5 },
	AddEnvironment = { "", { "vx::core::Scene *", "vx::Color", "vx::Color", "vx::Color", "float", "float" }, 1 },
	AddPhysicCube = { "vx::core::Component **,", { "vx::core::Scene *", "vx::Matrix4", "float", "float", "float",
		"float", "char const *" }, 1 },
	AddPhysicPlane = { "vx::core::Component **,", { "vx::core::Scene *", "vx::Matrix4", "float", "float", "float",
		"char const *" }, 1 },
	AddPhysicSphere = { "vx::core::Component **,", { "vx::core::Scene *", "vx::Matrix4", "float", "int", "int",
		"float", "char const *" }, 1 },
}
local function overload_error(name)
	local spec = longest[name]
	local shortest = spec[3] or 0
	local text = "Wrong arguments for overloaded function 'Plus_" .. name .. "'\n  Possible C/C++ prototypes are:\n"
	for n = #spec[2], shortest, -1 do
		local parameters = table.concat(spec[2], ",", 1, n)
		local prefix = spec[1]
		if n == 0 then prefix = prefix:sub(1, -2) end
		text = text .. "    vx::Plus::" .. name .. "(" .. prefix .. parameters .. ")\n"
	end
	return text
end
local function kind(name, arg, expected, got)
	return string.format("Error in vx::Plus::%s (arg %d), expected '%s' got '%s'", name, arg, expected, got)
end
local function conversion(name, arg, expected, got)
	return string.format("Error in Plus_%s (arg %d), expected '%s' got '%s'", name, arg, expected, got)
end

local scene = plus:NewScene(false, false)
local node = plus:AddDummy(scene)
local too_many = {}
for i = 1, 9 do too_many[i] = 0 end

-- A count no form takes lists every prototype; so does one argument (the object alone) for the
-- helpers that need a scene.
local counts = {}
for name, spec in pairs(longest) do
	counts[#counts + 1] = { name = name .. ", one past the longest", f = function()
		plus[name](plus, scene, unpack(too_many, 1, #spec[2]))
	end, text = overload_error(name) }
	if (spec[3] or 0) > 0 then
		counts[#counts + 1] = { name = name .. ", the object alone", f = function() plus[name](plus) end,
			text = overload_error(name) }
	end
end
table.sort(counts, function(a, b) return a.name < b.name end)
check.cases(counts, function(case) check.raises_exactly(case.text, case.f) end)

-- A Node where the scene belongs, and nil where the object belongs, in every helper.
local wrong = {}
for name, spec in pairs(longest) do
	if name ~= "NewScene" then
		local args = { node, I, 1, 1, 1, 1, "m" }
		if name == "AddObject" then args = { node, nil, I } end
		if name == "AddGeometry" then args = { node, "x", I } end
		if name == "AddGeometryFromHeightmap" then args = { node, I, 2, 2, { 1, 2, 3, 4 } } end
		if name == "AddEnvironment" then args = { node } end
		local count = math.max(spec[3] or 1, name == "AddEnvironment" and 1 or 2)
		if name == "AddObject" or name == "AddGeometry" then count = 3 end
		if name == "AddGeometryFromHeightmap" then count = 5 end
		wrong[#wrong + 1] = { name = name .. ", a Node as the scene", text = conversion(name, 2, "vx::core::Scene *",
			"vx::core::Node *"), f = function() plus[name](plus, unpack(args, 1, count)) end }
	end
	local least = ({ NewScene = {}, AddObject = { scene, nil }, AddGeometry = { scene, "x" },
		AddGeometryFromHeightmap = { scene, I, 1, 1, { 0 } } })[name] or { scene }
	wrong[#wrong + 1] = { name = name .. ", nil as the object", text = kind(name, 1, "vx::Plus *", "nil"),
		f = function() plus[name](nil, unpack(least, 1, (spec[3] or 0))) end }
end
table.sort(wrong, function(a, b) return a.name < b.name end)
check.cases(wrong, function(case) check.raises_exactly(case.text, case.f) end)

check.cases({
	{ name = "a number is no boolean", f = function() plus:NewScene(1) end, text = kind("NewScene", 2, "bool", "number") },
	{ name = "nil is no matrix", f = function() plus:AddCube(scene, nil) end,
		text = kind("AddCube", 3, "vx::Matrix4", "nil") },
	{ name = "a table is no matrix", f = function() plus:AddDummy(scene, {}) end,
		text = kind("AddDummy", 3, "vx::Matrix4", "table") },
	{ name = "a vector is no matrix", f = function() plus:AddDummy(scene, vx.Vector3()) end,
		text = conversion("AddDummy", 3, "vx::Matrix4 *", "vx::Vector3 *") },
	{ name = "a number where the heights go", f = function() plus:AddGeometryFromHeightmap(scene, I, 2, 2, 5) end,
		text = "Expected a table of float, got number" },
	{ name = "a bad scale before a bad table",
		f = function() plus:AddGeometryFromHeightmap(scene, I, 2, 2, 5, "wide") end,
		text = kind("AddGeometryFromHeightmap", 7, "float", "string") },
	{ name = "a bad width before a bad table", f = function() plus:AddGeometryFromHeightmap(scene, I, {}, 2, 5) end,
		text = kind("AddGeometryFromHeightmap", 4, "int", "table") },
	{ name = "a short colour", f = function() plus:AddLight(scene, I, 0, 1, true, { 1, 2 }) end,
		text = conversion("AddLight", 7, "vx::Color", "table") },
	{ name = "the first bad colour", f = function() plus:AddLight(scene, I, 0, 1, true, "red", "blue") end,
		text = conversion("AddLight", 7, "vx::Color", "string") },
	{ name = "a bad model before any colour", f = function() plus:AddLight(scene, I, "spot", 1, true, { 1 }) end,
		text = kind("AddLight", 4, "vx::core::Light::Model", "string") },
	{ name = "a bad fog distance before a bad colour", f = function() plus:AddEnvironment(scene, 5, nil, nil, "x") end,
		text = kind("AddEnvironment", 6, "float", "string") },
	{ name = "a nil colour", f = function() plus:AddEnvironment(scene, nil) end,
		text = conversion("AddEnvironment", 3, "vx::Color", "nil") },
	{ name = "a number is no time", f = function() plus:UpdateScene(scene, 1) end,
		text = kind("UpdateScene", 3, "vx::time", "number") },
	{ name = "UpdateScene takes exactly three", f = function() plus:UpdateScene(scene) end,
		text = "Error in vx::Plus::UpdateScene expected 3..3 args, got 2" },
	{ name = "a geometry's place takes no scene", f = function() plus:AddObject(scene, scene) end,
		text = conversion("AddObject", 3, "vx::render::Geometry *", "vx::core::Scene *") },
	{ name = "AudioInit takes the object alone", f = function() plus:AudioInit(true) end,
		text = "Error in vx::Plus::AudioInit expected 1..1 args, got 2" },
	{ name = "GetMixer of nil", f = function() plus.GetMixer(nil) end,
		text = "Error in vx::Plus::GetMixer (arg 1), expected 'vx::Plus const *' got 'nil'" },
}, function(case) check.raises_exactly(case.text, case.f) end)

-- A nil scene makes nothing; the physics helpers answer two nils.
check.cases({
	{ name = "NewScene's scene", f = function() return plus:AddCube(nil) end, n = 1 },
	{ name = "AddEnvironment", f = function() return plus:AddEnvironment(nil, { 1, 1, 1 }) end, n = 1 },
	{ name = "AddPhysicCube", f = function() return plus:AddPhysicCube(nil) end, n = 2 },
	{ name = "AddPhysicPlane", f = function() return plus:AddPhysicPlane(nil, I, 1, 1, 1, "m") end, n = 2 },
	{ name = "AddPhysicSphere", f = function() return plus:AddPhysicSphere(nil, I, 1, 4, 4) end, n = 2 },
	{ name = "AddGeometry", f = function() return plus:AddGeometry(nil, "nosuch.geo") end, n = 1 },
	{ name = "UpdateScene", f = function() return plus:UpdateScene(nil, vx.time(0)) end, n = 0 },
}, function(case)
	local results = { n = select("#", case.f()), case.f() }
	check.equal(results.n, case.n, "the count of results")
	check.equal(results[1], nil)
	check.equal(results[2], nil)
end)
check.equal({ plus:GetMixer(), plus:GetMixerAsync() }, {}, "no mixer before AudioInit")

-- The nodes as the helpers build them: the names, the Transform first at the world given, the
-- component configured while free; inserted at the next update only.
local world = vx.Matrix4.TranslationMatrix(vx.Vector3(1, 2, 3))
local built = {
	{ name = "Dummy", node = plus:AddDummy(scene, world) },
	{ name = "Camera", node = plus:AddCamera(scene, world, true, false), component = "Camera" },
	{ name = "Light", node = plus:AddLight(scene, world), component = "Light" },
	{ name = "Object", node = plus:AddObject(scene, nil, world), component = "Object" },
	{ name = "Object", node = plus:AddGeometry(scene, "nosuch.geo", world), component = "Object" },
	{ name = "Plane", node = plus:AddPlane(scene, world), component = "Object" },
	{ name = "Cube", node = plus:AddCube(scene, world, 2, 3, 4, "m.mat"), component = "Object" },
	{ name = "Sphere", node = plus:AddSphere(scene, world, 1, 4, 8), component = "Object" },
	{ name = "GeoFromHeightmap", node = plus:AddGeometryFromHeightmap(scene, world, 2, 2, { 0, 1, 2, 3 }, 2),
		component = "Object" },
	{ name = "GeoFromHeightmap", node = plus:AddGeometryFromHeightmap(scene, world, 2, 2, { 0, 1, 2 }),
		component = "Object" },
	{ name = "Cube", node = (plus:AddPhysicCube(scene, world, 1, 1, 1, 5)), component = "Object" },
	{ name = "Plane", node = (plus:AddPhysicPlane(scene, world)), component = "Object" },
	{ name = "Sphere", node = (plus:AddPhysicSphere(scene, world, 0.5, 6, 16, 2, "m.mat")), component = "Object" },
}
check.equal(#scene:GetNodes(), 0, "nothing before the update")
plus:UpdateScene(scene, vx.time(0))
check.equal(#scene:GetNodes(), #built + 1, "every node after it")
check.cases(built, function(case)
	local n = case.node
	check.equal({ n:GetName(), n:GetScene() }, { case.name, scene })
	check.near(n:GetTransform():GetPosition().z, 3, "placed at the world matrix", 1e-6)
	if case.component then
		assert(n:HasAspect(case.component), "the node's " .. case.component)
	end
	if case.component == "Object" then
		check.equal(n:GetObject():GetGeometry(), nil, "no geometry without a render system")
	end
end)
local camera = built[2].node
check.equal({ camera:GetCamera():GetOrthographic(), scene:GetCurrentCamera() }, { true, nil },
	"orthographic, not made current")
local current = plus:AddCamera(scene)
plus:UpdateScene(scene, vx.time(0))
check.equal(scene:GetCurrentCamera(), current, "current from the commit that inserts it")

-- Hostile sizes and counts make a node whose object has no geometry, never a crash.
check.cases({
	{ name = "counts past 32 bits", f = function() return plus:AddSphere(scene, I, 1, 2 ^ 40, -2 ^ 40) end },
	{ name = "a grid past 32 bits", f = function() return plus:AddGeometryFromHeightmap(scene, I, 2 ^ 31, 2 ^ 31, {}) end },
	{ name = "a negative grid", f = function() return plus:AddGeometryFromHeightmap(scene, I, -1, -1, { 1 }) end },
	{ name = "sizes not finite", f = function() return plus:AddCube(scene, I, 0 / 0, 1e39, -5) end },
	{ name = "a light of no model", f = function() return plus:AddLight(scene, I, 99, 0 / 0) end, light = true },
}, function(case)
	local n = case.f()
	check.equal(swig_type(n), "vx::core::Node *")
	if not case.light then
		check.equal(n:GetObject():GetGeometry(), nil)
	end
end)
plus:UpdateScene(scene, vx.time(0))

-- The light's defaults, and the shadow range that follows the range.
local light = built[3].node:GetLight()
check.equal({ light:GetModel(), light:GetRange(), light:GetShadow(), light:GetShadowRange(),
	light:GetSpecularIntensity() }, { vx.Light_Model_Point, 0, vx.Light_Shadow_Map, 0, 1 })
check.near(light:GetDiffuseColor().r, 0.8, "diffuse", 1e-6)
check.near(light:GetSpecularColor().g, 0.5, "specular", 1e-6)
check.cases({
	{ name = "a spot light without shadow", args = { vx.Light_Model_Spot, 7, false, { 1, 0, 0 }, vx.Color(0, 1, 0, 1) },
		want = { vx.Light_Model_Spot, 7, vx.Light_Shadow_None, 7, 1 }, diffuse = 1, specular = 1 },
	{ name = "a negative range", args = { vx.Light_Model_Point, -3, true },
		want = { vx.Light_Model_Point, 0, vx.Light_Shadow_Map, 0, 1 }, diffuse = 0.8, specular = 0.5 },
	{ name = "a numeric text as the range", args = { 0, "2.5" },
		want = { vx.Light_Model_Point, 2.5, vx.Light_Shadow_Map, 2.5, 1 }, diffuse = 0.8, specular = 0.5 },
}, function(case)
	local l = plus:AddLight(scene, I, unpack(case.args)):GetLight()
	check.equal({ l:GetModel(), l:GetRange(), l:GetShadow(), l:GetShadowRange(), l:GetSpecularIntensity() }, case.want)
	check.near(l:GetDiffuseColor().r, case.diffuse, "diffuse", 1e-6)
	check.near(l:GetSpecularColor().g, case.specular, "specular", 1e-6)
end)

-- The environment's colours: a table of three takes alpha 1; what is left out is black.
local environment = plus:AddEnvironment(scene, { 0.1, 0.2, 0.3 })
local function rgba(c) return { c.r, c.g, c.b, c.a } end
local background = rgba(environment:GetBackgroundColor())
for i, v in ipairs({ 0.1, 0.2, 0.3, 1 }) do check.near(background[i], v, "background", 1e-6) end
local function flat(...)
	local out = {}
	for _, v in ipairs({ ... }) do
		if type(v) == "table" then
			for _, x in ipairs(v) do out[#out + 1] = x end
		else
			out[#out + 1] = v
		end
	end
	return out
end
check.equal(flat(rgba(environment:GetAmbientColor()), rgba(environment:GetFogColor()), environment:GetFogNear(),
	environment:GetFogFar()), { 0, 0, 0, 1, 0, 0, 0, 1, 0, 0 }, "black, no fog")
local fog = plus:AddEnvironment(scene, vx.Color(1, 1, 1, 1), { 0, 0, 0, 0.5 }, { 1, 0, 0 }, 5, 10)
check.equal(flat(rgba(fog:GetAmbientColor())[4], rgba(fog:GetFogColor()), fog:GetFogNear(), fog:GetFogFar()),
	{ 0.5, 1, 0, 0, 1, 5, 10 }, "every argument in its place")

-- Scenes Lua made hold their systems; the scene lives as long as its box.
local bare = plus:NewScene(false, false)
check.equal({ bare:GetSystem("Script"), bare:GetPhysicSystem() }, {}, "five core systems only")
local scripted = plus:NewScene(false)
check.equal(swig_type(scripted:GetSystem("Script")), "vx::core::ScriptSystem *")
check.equal(bare:get_refcount(), 1, "the box holds the scene's one reference")
print("the scene helpers from Lua")
