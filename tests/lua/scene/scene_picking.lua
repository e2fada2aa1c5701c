-- Picking from a script over real pixels: a camera at the origin and two unit cubes at
-- (-0.75, 0, 5) and (0.75, 0, 5) read from a scene document, drawn for one frame into a 64 x 64
-- offscreen window, then the picking pass and its answers; the answers before any pass and the
-- errors of wrong arguments. Runs in a scratch folder of its own.
local check = require("support.assertions")

local size = 64
local renderer = vx.EglRenderer()
check.equal(renderer:Open(size, size), true, "opens on the offscreen driver")
local rs = vx.RenderSystem()
check.equal(rs:Initialize(renderer), true)
rs:SetRenderTechnique(vx.RenderSystem_TechniqueForward)
renderer:SetViewport(vx.fRect(0, 0, size, size))

local scene, left, right = require("support.picking_cubes")(rs)
-- One frame drawn: the picking pass uses its view.
scene:UpdateAndCommitWaitAll()

-- Where the camera (zoom factor 3.2, square viewport) shows a position: the pixel from the
-- top-left, and the coordinates from the bottom-left.
local zoom = 3.2
local function screen(x, y, z)
	return (x * zoom / z + 1) / 2 * size, (1 - y * zoom / z) / 2 * size
end
local function pixel(x, y, z)
	local sx, sy = screen(x, y, z)
	return math.floor(sx), math.floor(sy)
end

local picking = vx.ScenePicking(rs)
check.equal(swig_type(picking), "vx::core::ScenePicking *")

-- Before any pass: false, an empty table, and for PickWorld the zero vector.
do
	local ok, nodes = picking:Pick(scene, 0, 0)
	check.equal({ ok, #nodes }, { false, 0 })
	local found, world = picking:PickWorld(scene, 0, 0)
	check.equal(found, false)
	check.equal({ world.x, world.y, world.z }, { 0, 0, 0 })
end

local pass = picking:Prepare(scene, true, true)
check.equal(swig_type(pass), "vx::future< bool > *")
check.equal(pass:get(), true)

local lx, ly = pixel(-0.75, 0, 5)
local rx, ry = pixel(0.75, 0, 5)
check.cases({
	{ name = "the left cube's centre", args = { lx, ly }, nodes = { left } },
	{ name = "the right cube's centre", args = { rx, ry }, nodes = { right } },
	{ name = "a corner", args = { 0, 0 }, nodes = {} },
	{ name = "the whole viewport, the left cube first", args = { vx.iRect(0, 0, size - 1, size - 1) },
		nodes = { left, right } },
	{ name = "clamped", args = { vx.iRect(-10, -10, 5000, 5000) }, nodes = { left, right } },
	{ name = "reversed", args = { vx.iRect(size - 1, size - 1, 0, 0) }, nodes = { left, right } },
	{ name = "outside", args = { vx.iRect(size, 0, size + 5, 5) }, ok = false, nodes = {} },
	{ name = "past 32 bits", args = { 2 ^ 40, -2 ^ 40 }, ok = false, nodes = {} },
	{ name = "the widest rectangle", args = { vx.iRect(-2 ^ 31, -2 ^ 31, 2 ^ 31 - 1, 2 ^ 31 - 1) },
		nodes = { left, right } },
}, function(case)
	local ok, nodes = picking:Pick(scene, unpack(case.args))
	check.equal(ok, case.ok == nil and true or case.ok)
	check.equal(#nodes, #case.nodes, "count")
	for i, node in ipairs(case.nodes) do
		check.equal(nodes[i], node, "node " .. i)
	end
end)
check.equal(left:GetUid(), 1, "a uid whose colour has an alpha byte of 0 is picked all the same")

-- The texel under the centre of the right cube's front face: a point at z 4.5 on its ray.
do
	local fx, fy = pixel(0.75, 0, 4.5)
	local tx, ty = fx + 0.5, size - 1 - fy + 0.5
	local found, world = picking:PickWorld(scene, tx, ty)
	check.equal(found, true)
	check.equal(swig_type(world), "vx::Vector3 *")
	check.near(world.z, 4.5, "depth", 0.001)
	local sx, sy = screen(world.x, world.y, world.z)
	check.near(sx, tx, "on the ray, x", 0.01)
	check.near(size - sy, ty, "on the ray, y", 0.01)
	for _, at in ipairs({ { -1, 0 }, { size, 0 }, { 0, size }, { 0 / 0, 0 }, { 1e300, 0 }, { 0, -1e300 } }) do
		local outside, zero = picking:PickWorld(scene, at[1], at[2])
		check.equal({ outside, zero.x, zero.y, zero.z }, { false, 0, 0, 0 }, "outside the picture")
	end
end

-- A scene without a renderable system: the pass answers false and the pictures stay.
local bare = vx.Scene()
check.equal(picking:Prepare(bare, true, true):get(), false)
local kept, nodes = picking:Pick(scene, rx, ry)
check.equal({ kept, #nodes, nodes[1] }, { true, 1, right })

-- Without a render system the pass has nothing to draw with.
local idle = vx.ScenePicking(nil)
check.equal(idle:Prepare(scene, true, true):get(), false)
check.equal(idle:Pick(scene, 0, 0), false)
idle = nil

-- Wrong arguments.
local function overload(name, prototypes)
	return "Wrong arguments for overloaded function '" .. name .. "'\n  Possible C/C++ prototypes are:\n    "
		.. table.concat(prototypes, "\n    ") .. "\n"
end
local pick_overload = overload("ScenePicking_Pick", {
	"vx::core::ScenePicking::Pick(vx::core::Scene const &,vx::iRect const &,vx::shared_array_list< vx::core::Node * > &)",
	"vx::core::ScenePicking::Pick(vx::core::Scene const &,int,int,vx::shared_array_list< vx::core::Node * > &)",
})
check.cases({
	{ name = "Pick without a place", call = function() picking:Pick(scene) end, message = pick_overload },
	{ name = "Pick with too much", call = function() picking:Pick(scene, 1, 2, 3) end, message = pick_overload },
	{ name = "Pick with a table for the rectangle", call = function() picking:Pick(scene, {}) end,
		message = "Error in vx::core::ScenePicking::Pick (arg 3), expected 'vx::iRect const &' got 'table'" },
	{ name = "Pick with a text for y", call = function() picking:Pick(scene, 1, "y") end,
		message = "Error in vx::core::ScenePicking::Pick (arg 4), expected 'int' got 'string'" },
	{ name = "Prepare with a nil scene", call = function() picking:Prepare(nil, true, true) end,
		message = "Error in vx::core::ScenePicking::Prepare (arg 2), expected 'vx::core::Scene const &' got 'nil'" },
	{ name = "Prepare with a number for a flag", call = function() picking:Prepare(scene, 1, true) end,
		message = "Error in vx::core::ScenePicking::Prepare (arg 3), expected 'bool' got 'number'" },
	{ name = "PickWorld with a nil scene", call = function() picking:PickWorld(nil, 1, 2) end,
		message = "Error in vx::core::ScenePicking::PickWorld (arg 2), expected 'vx::core::Scene const &' got 'nil'" },
	{ name = "PickWorld with a text", call = function() picking:PickWorld(scene, "x", 2) end,
		message = "Error in vx::core::ScenePicking::PickWorld (arg 3), expected 'float' got 'string'" },
	{ name = "Prepare on nil", call = function() picking.Prepare(nil, scene, true, true) end,
		message = "Error in vx::core::ScenePicking::Prepare (arg 1), expected 'vx::core::ScenePicking *' got 'nil'" },
	{ name = "made from nothing", call = function() vx.ScenePicking() end,
		message = "Error in vx::core::ScenePicking::ScenePicking expected 1..1 args, got 0" },
	{ name = "made from a scene", call = function() vx.ScenePicking(scene) end,
		message = "Error in new_ScenePicking (arg 1), expected 'vx::render::RenderSystem *' got 'vx::core::Scene *'" },
}, function(case) check.raises_exactly(case.message, case.call) end)

picking = nil
collectgarbage()
scene:Dispose()
bare:Dispose()
rs:Free()
renderer:Close()
