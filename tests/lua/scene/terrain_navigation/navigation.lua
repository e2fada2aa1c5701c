-- Navigation from a script: a geometry built from the floor plan (a floor with a wall) with the
-- default configuration, paths found around the wall by the component in the geometry's space and
-- by the system in world space through a node moved by (100, 0, 0); the layer and index errors,
-- the overload texts, views that outlive their owners' other handles, and numbers past 32 bits.
-- The run must log "Invalid layer index in navigation query" before its last line (CTest checks).
local check = require("support.assertions")
local floor_plan = require("support.floor_plan")

local function prototypes(name, ...)
	return "Wrong arguments for overloaded function '" .. name .. "'\n  Possible C/C++ prototypes are:\n    "
		.. table.concat({ ... }, "\n    ") .. "\n"
end

local function xyz(v) return { v.x, v.y, v.z } end

-- The points where the path turns by more than a degree across the ground.
local function corners(points)
	local found = {}
	local function flat(a, b)
		local x, z = b.x - a.x, b.z - a.z
		local len = math.sqrt(x * x + z * z)
		if len == 0 then return nil end
		return x / len, z / len
	end
	for i = 2, #points - 1 do
		local ix, iz = flat(points[i - 1], points[i])
		local ox, oz = flat(points[i], points[i + 1])
		if ix and ox and ix * ox + iz * oz < math.cos(math.rad(1)) then
			found[#found + 1] = points[i]
		end
	end
	return found
end

local function distance(a, b)
	return math.sqrt((a.x - b[1]) ^ 2 + (a.y - b[2]) ^ 2 + (a.z - b[3]) ^ 2)
end

-- The path around the wall's free end: from the start to the end, turning two or three times near
-- the wall's corners pushed out by the agent radius (x 4.6, z -1.1 then 1.1), shifted by dx.
local function expect_around_the_wall(points, from, to, dx)
	check.equal(#points >= 4, true, "at least four points")
	check.equal(xyz(points[1]), from, "starts at the query's start")
	check.near(distance(points[#points], to), 0, "ends at the query's end", 1e-4)
	local turns = corners(points)
	check.equal(#turns >= 2 and #turns <= 3, true, "two or three turns, got " .. #turns)
	check.near(distance(turns[1], { 4.6 + dx, 0, -1.1 }), 0, "first turn", 0.69)
	check.near(distance(turns[#turns], { 4.6 + dx, 0, 1.1 }), 0, "last turn", 0.69)
end

-- The geometry: one layer, boxed by the floor plan.
local config = vx.NavigationConfig()
check.equal(swig_type(config), "vx::core::NavigationConfig *")
local geometry = vx.CreateNavigationGeometry(floor_plan(), config)
check.equal(swig_type(geometry), "vx::core::NavigationGeometry *")
check.equal(geometry:get_refcount(), 1, "one reference, the box's")
local box = geometry:GetMinMax()
check.equal(xyz(box.mn), { -10, 0, -10 })
check.equal(xyz(box.mx), { 10, 2, 10 })
check.equal(swig_type(geometry:GetConfig()), "vx::core::NavigationConfig *")

-- The component alone, in the geometry's space; three arguments after it search layer 0.
local navigation = vx.Navigation()
check.equal(navigation:GetGeometry(), nil, "no geometry yet")
local path = vx.NavigationPath()
check.equal(navigation:FindPathTo(vx.Vector3(-5, 0, -5), vx.Vector3(-5, 0, 5), path), false, "no geometry")
check.equal(path:GetPointCount(), 0)
check.equal(path:GetPoints(), {}, "an empty path gives an empty table")
navigation:SetGeometry(geometry)
check.equal(navigation:GetGeometry(), geometry)
check.equal(geometry:get_refcount(), 3, "the component's reference and the pushed one's")
check.equal(navigation:FindPathTo(vx.Vector3(-5, 0, -5), vx.Vector3(-5, 0, 5), path), true)
local points = path:GetPoints()
check.equal(#points, path:GetPointCount())
expect_around_the_wall(points, { -5, 0, -5 }, { -5, 0, 5 }, 0)
for i, point in ipairs(points) do
	check.equal(swig_type(point), "vx::Vector3 *")
	check.equal(xyz(path:GetPoint(i - 1)), xyz(point), "GetPoint " .. (i - 1))
end
check.equal(navigation:FindPathTo(vx.Vector3(-5, 0, -5), vx.Vector3(-5, 0, 5), path, 0), true, "layer 0 given")
check.equal(path:GetPointCount(), #points, "the same path")

-- In a scene: the component on a node moved by (100, 0, 0), the system answering in world space.
local scene = vx.Scene()
scene:AddSystem(vx.TransformSystem())
local system = vx.NavigationSystem()
check.equal(swig_type(system), "vx::core::NavigationSystem *")
scene:AddSystem(system)
check.equal(swig_type(scene:GetSystem("Navigation")), "vx::core::NavigationSystem *", "pushed as its own class")
local node = vx.Node("floor")
node:AddComponent(vx.Transform(vx.Vector3(100, 0, 0)))
node:AddComponent(navigation)
scene:AddNode(node)
scene:UpdateAndCommitWaitAll()
check.equal(swig_type(node:GetComponent("Navigation")), "vx::core::Navigation *")
local world = vx.NavigationPath()
check.equal(system:FindPathTo(vx.Vector3(95, 0, -5), vx.Vector3(95, 0, 5), world), true)
local world_points = world:GetPoints()
check.equal(#world_points, #points, "as many points as in the geometry's space")
for i, point in ipairs(world_points) do
	check.near(distance(point, { points[i].x + 100, points[i].y, points[i].z }), 0, "point " .. i, 1e-4)
end
expect_around_the_wall(world_points, { 95, 0, -5 }, { 95, 0, 5 }, 100)
check.equal(system:FindPathTo(vx.Vector3(-5, 0, -5), vx.Vector3(95, 0, 5), world), false, "a start off every geometry")
check.equal(world:GetPointCount(), #points, "left as it was")

-- Layer 1 of a one-layer geometry: false and a logged error, the path untouched; layers past 32
-- bits saturate and are as far past the count.
check.cases({
	{ name = "the component, layer 1", call = function(p) return navigation:FindPathTo(vx.Vector3(-5, 0, -5), vx.Vector3(-5, 0, 5), p, 1) end },
	{ name = "the system, layer 1", call = function(p) return system:FindPathTo(vx.Vector3(95, 0, -5), vx.Vector3(95, 0, 5), p, 1) end },
	{ name = "layer 2^32", call = function(p) return navigation:FindPathTo(vx.Vector3(-5, 0, -5), vx.Vector3(-5, 0, 5), p, 2 ^ 32) end },
	{ name = "layer 2^64", call = function(p) return system:FindPathTo(vx.Vector3(95, 0, -5), vx.Vector3(95, 0, 5), p, 2 ^ 64) end },
}, function(case)
	local kept = vx.NavigationPath()
	navigation:FindPathTo(vx.Vector3(-5, 0, -5), vx.Vector3(5, 0, -5), kept)
	local before = kept:GetPointCount()
	check.equal(before > 0, true)
	check.equal(case.call(kept), false)
	check.equal(kept:GetPointCount(), before, "untouched")
end)

-- GetPoint answers owned copies: one kept stays valid when the path is refilled and collected.
local kept_point = path:GetPoint(1)
local kept_xyz = xyz(kept_point)
check.equal(navigation:FindPathTo(vx.Vector3(5, 0, -5), vx.Vector3(5, 0, 5), path), true, "refilled")
path = nil
collectgarbage()
collectgarbage()
check.equal(xyz(kept_point), kept_xyz, "the copy outlives its path")
kept_point.x = 7
check.equal(kept_point.x, 7, "and is the script's own")

-- Index errors: not below the count, negative, past 32 bits, not a number.
local two = vx.NavigationPath()
check.equal(navigation:FindPathTo(vx.Vector3(6, 0, -6), vx.Vector3(7, 0, -7), two), true)
check.equal(two:GetPointCount(), 2, "a short hop across the open floor")
local function past(index, count)
	return "Error in vx::core::NavigationPath::GetPoint, index " .. index .. " is not below the point count " .. count
end
check.cases({
	{ name = "index 5 of 2", call = function() two:GetPoint(5) end, message = past(5, 2) },
	{ name = "index 2 of 2", call = function() two:GetPoint(2) end, message = past(2, 2) },
	{ name = "index 2^32 saturates", call = function() two:GetPoint(2 ^ 32) end, message = past(4294967295, 2) },
	{ name = "an empty path", call = function() vx.NavigationPath():GetPoint(0) end, message = past(0, 0) },
	{ name = "a negative index", call = function() two:GetPoint(-1) end, message = "number must not be negative" },
	{ name = "not a number", call = function() two:GetPoint(0 / 0) end, message = "number must not be negative" },
	{ name = "a text index", call = function() two:GetPoint("a") end,
		message = "Error in vx::core::NavigationPath::GetPoint (arg 2), expected 'uint' got 'string'" },
}, function(case) check.raises(case.message, case.call) end)
check.equal(xyz(two:GetPoint(1)), { 7, 0, -7 }, "the last index is read")

-- Views keep their owner's box alive: a configuration and a box kept from a geometry whose other
-- handles are dropped, and a system's configuration after its scene and handles are gone.
local kept_config, kept_box
do
	local alone = vx.CreateNavigationGeometry(floor_plan(), vx.NavigationConfig())
	kept_config, kept_box = alone:GetConfig(), alone:GetMinMax()
end
collectgarbage()
collectgarbage()
check.equal(xyz(kept_box.mx), { 10, 2, 10 }, "the box is still the geometry's")
local rebuilt = vx.CreateNavigationGeometry(floor_plan(), kept_config)
check.equal(xyz(rebuilt:GetMinMax().mn), { -10, 0, -10 }, "the kept configuration builds again")
local system_config = system:GetConfig()

-- Argument errors.
local navigation_overload = prototypes("Navigation_FindPathTo",
	"vx::core::Navigation::FindPathTo(vx::Vector3 const &,vx::Vector3 const &,vx::core::NavigationPath &,uint)",
	"vx::core::Navigation::FindPathTo(vx::Vector3 const &,vx::Vector3 const &,vx::core::NavigationPath &)")
local system_overload = prototypes("NavigationSystem_FindPathTo",
	"vx::core::NavigationSystem::FindPathTo(vx::Vector3 const &,vx::Vector3 const &,vx::core::NavigationPath &,uint)",
	"vx::core::NavigationSystem::FindPathTo(vx::Vector3 const &,vx::Vector3 const &,vx::core::NavigationPath &)")
local a, b, p = vx.Vector3(), vx.Vector3(1, 0, 1), vx.NavigationPath()
local cases = {}
for _, owner in ipairs({ { "Navigation", navigation, navigation_overload }, { "NavigationSystem", system, system_overload } }) do
	local name, object, overload = owner[1], owner[2], owner[3]
	local f = object.FindPathTo
	for _, args in ipairs({ {}, { a }, { a, b }, { a, b, p, 0, 0 }, { a, b, p, 0, 0, 0 } }) do
		cases[#cases + 1] = { name = name .. " with " .. #args .. " arguments",
			call = function() f(object, unpack(args)) end, message = overload }
	end
	cases[#cases + 1] = { name = name .. " with a negative layer", call = function() f(object, a, b, p, -1) end,
		message = "number must not be negative" }
	cases[#cases + 1] = { name = name .. " with a table for a point", call = function() f(object, { 1, 2, 3 }, b, p) end,
		message = "Error in vx::core::" .. name .. "::FindPathTo (arg 2), expected 'vx::Vector3 const &' got 'table'" }
	cases[#cases + 1] = { name = name .. " with a nil path", call = function() f(object, a, b, nil) end,
		message = "Error in vx::core::" .. name .. "::FindPathTo (arg 4), expected 'vx::core::NavigationPath &' got 'nil'" }
	cases[#cases + 1] = { name = name .. " on nil", call = function() f(nil, a, b, p) end,
		message = "Error in vx::core::" .. name .. "::FindPathTo (arg 1), expected 'vx::core::" .. name .. " *' got 'nil'" }
end
local function count(name, min, max, got)
	return "Error in " .. name .. " expected " .. min .. ".." .. max .. " args, got " .. got
end
for _, made in ipairs({ "Navigation", "NavigationSystem", "NavigationPath", "NavigationConfig" }) do
	cases[#cases + 1] = { name = made .. " made with an argument", call = function() vx[made](1) end,
		message = count("vx::core::" .. made .. "::" .. made, 0, 0, 1) }
end
for _, more in ipairs({
	{ name = "NavigationGeometry has no constructor", call = function() vx.NavigationGeometry() end,
		message = "(a table value)" },
	{ name = "CreateNavigationGeometry without a configuration", call = function() vx.CreateNavigationGeometry(floor_plan()) end,
		message = count("CreateNavigationGeometry", 2, 2, 1) },
	{ name = "CreateNavigationGeometry with three", call = function() vx.CreateNavigationGeometry(floor_plan(), config, 1) end,
		message = count("CreateNavigationGeometry", 2, 2, 3) },
	{ name = "CreateNavigationGeometry with a nil geometry", call = function() vx.CreateNavigationGeometry(nil, config) end,
		message = "Error in CreateNavigationGeometry (arg 1), expected 'vx::core::Geometry const &' got 'nil'" },
	{ name = "CreateNavigationGeometry with a path as the configuration", call = function() vx.CreateNavigationGeometry(floor_plan(), p) end,
		message = "Error in CreateNavigationGeometry (arg 2), expected 'vx::core::NavigationConfig *' got 'vx::core::NavigationPath *'" },
	{ name = "SetGeometry with a configuration", call = function() navigation:SetGeometry(config) end,
		message = "expected 'vx::core::NavigationGeometry *' got 'vx::core::NavigationConfig *'" },
	{ name = "GetPoints with an argument", call = function() p:GetPoints(1) end,
		message = count("vx::core::NavigationPath::GetPoints", 1, 1, 2) },
	{ name = "GetConfig on a path", call = function() system.GetConfig(p) end,
		message = "expected 'vx::core::NavigationSystem *' got 'vx::core::NavigationPath *'" },
}) do
	cases[#cases + 1] = more
end
check.cases(cases, function(case) check.raises(case.message, case.call) end)

-- A configuration has no members.
check.equal(config.GetLayerCount, nil)

-- Nil clears the geometry at the scene's commit; the scene and its systems go, the kept views stay
-- readable.
navigation:SetGeometry(nil)
check.equal(navigation:GetGeometry(), geometry, "waits for the commit")
scene:UpdateAndCommitWaitAll()
check.equal(navigation:GetGeometry(), nil)
scene:Dispose()
scene, system, node, navigation, geometry = nil, nil, nil, nil, nil
collectgarbage()
collectgarbage()
check.equal(swig_type(system_config), "vx::core::NavigationConfig *")
check.equal(vx.CreateNavigationGeometry(floor_plan(), system_config):GetMinMax().mx.x, 10, "the system's configuration")
print("navigation paths checked")
