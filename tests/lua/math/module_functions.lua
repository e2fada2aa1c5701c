-- The math functions of the vx table outside the classes: the closest point of a segment (two
-- results) and the equality test (a number, not a boolean).
local check = require("support.assertions")
local V3 = vx.Vector3
local nan = 0 / 0

local function xyz(v) return { x = v.x, y = v.y, z = v.z } end

-- SegmentClosestPoint(a, b, p): t clamped to [0, 1], then a + t (b - a) as a new Vector3
check.cases({
	{ "middle", { 0, 0, 0 }, { 10, 0, 0 }, { 5, 3, 0 }, 0.5, { x = 5, y = 0, z = 0 } },
	{ "beyond b", { 0, 0, 0 }, { 10, 0, 0 }, { 15, 3, 0 }, 1, { x = 10, y = 0, z = 0 } },
	{ "behind a", { 0, 0, 0 }, { 10, 0, 0 }, { -4, 3, 0 }, 0, { x = 0, y = 0, z = 0 } },
	{ "objects", V3(1, 1, 1), V3(1, 5, 1), V3(7, 2, -3), 0.25, { x = 1, y = 2, z = 1 } },
	{ "numeric text", { "0", "0", "0" }, { "0", "0", "8" }, { 1, 1, 2 }, 0.25, { x = 0, y = 0, z = 2 } },
	{ "zero length", { 2, 3, 4 }, { 2, 3, 4 }, { 5, 3, 0 }, 0, { x = 2, y = 3, z = 4 } },
	{ "zero length at the point", { 2, 3, 4 }, { 2, 3, 4 }, { 2, 3, 4 }, 0, { x = 2, y = 3, z = 4 } },
	{ "NaN point", { 0, 0, 0 }, { 10, 0, 0 }, { nan, 0, 0 }, 0, { x = 0, y = 0, z = 0 } },
	{ "infinite point", { 0, 0, 0 }, { 10, 0, 0 }, { math.huge, 0, 0 }, 1, { x = 10, y = 0, z = 0 } },
}, function(case)
	local t, point = vx.SegmentClosestPoint(case[2], case[3], case[4])
	check.equal(t, case[5], "t")
	check.equal(xyz(point), case[6], "point")
end)

-- The point is a new object: changing it changes no argument
local a, b = V3(0, 0, 0), V3(0, 0, 0)
local _, at = vx.SegmentClosestPoint(a, b, V3(1, 1, 1))
at.x = 9
check.equal(xyz(a), { x = 0, y = 0, z = 0 })
check.equal(select("#", vx.SegmentClosestPoint(a, b, a)), 2, "two results")

-- TestEqual: 1 when |a - b| < epsilon (single precision, 1e-6 by default), else 0; never a boolean
check.cases({
	{ "equal", { 1, 1 }, 1 },
	{ "within the default epsilon", { 1, 1.0000005 }, 1 },
	{ "outside the default epsilon", { 1, 1.00001 }, 0 },
	{ "epsilon given", { 1, 1.5, 1 }, 1 },
	{ "epsilon is strict", { 0, 0.5, 0.5 }, 0 },
	{ "numeric text", { "2", "2.0000001" }, 1 },
	{ "NaN", { nan, nan }, 0 },
	{ "NaN against a number", { nan, 1, 10 }, 0 },
	{ "NaN epsilon", { 1, 1, nan }, 0 },
	{ "infinities", { math.huge, math.huge }, 0 },
	{ "negative epsilon", { 1, 1, -1 }, 0 },
}, function(case)
	local answer = vx.TestEqual(unpack(case[2]))
	check.equal(type(answer), "number")
	check.equal(answer, case[3], case[1])
end)

local function overload(symbol, prototypes)
	return "Wrong arguments for overloaded function '" .. symbol .. "'\n  Possible C/C++ prototypes are:\n    " ..
		table.concat(prototypes, "\n    ") .. "\n"
end
local closest = overload("SegmentClosestPoint", {
	"vx::geometric::SegmentClosestPoint(vx::Vector3 const &,vx::Vector3 const &,vx::Vector3 const &,vx::Vector3 *)",
	"vx::geometric::SegmentClosestPoint(vx::Vector3 const &,vx::Vector3 const &,vx::Vector3 const &)",
})
local equal = overload("TestEqual", { "vx::math::TestEqual(float,float,float)", "vx::math::TestEqual(float,float)" })
local function refused(arg, got)
	return "Error in SegmentClosestPoint (arg " .. arg .. "), expected 'vx::Vector3 const &' got '" .. got .. "'"
end
local p = { 0, 0, 0 }
check.cases({
	{ "no point", function() return vx.SegmentClosestPoint() end, closest },
	{ "two points", function() return vx.SegmentClosestPoint(p, p) end, closest },
	{ "four points", function() return vx.SegmentClosestPoint(p, p, p, p) end, closest },
	{ "short table", function() return vx.SegmentClosestPoint(p, { 1, 2 }, p) end, refused(2, "table") },
	{ "nil", function() return vx.SegmentClosestPoint(nil, p, p) end, refused(1, "nil") },
	{ "text in a table", function() return vx.SegmentClosestPoint(p, p, { 1, "x", 3 }) end, refused(3, "table") },
	{ "number", function() return vx.SegmentClosestPoint(p, p, 5) end, refused(3, "number") },
	{ "another class", function() return vx.SegmentClosestPoint(vx.Vector4(), p, p) end,
		refused(1, "vx::Vector4 *") },
	{ "first refusal wins", function() return vx.SegmentClosestPoint(p, nil, 5) end, refused(2, "nil") },
	{ "one number", function() return vx.TestEqual(1) end, equal },
	{ "four numbers", function() return vx.TestEqual(1, 2, 3, 4) end, equal },
	{ "text", function() return vx.TestEqual(1, "x") end,
		"Error in vx::math::TestEqual (arg 2), expected 'float' got 'string'" },
	{ "nil epsilon", function() return vx.TestEqual(1, 1, nil) end,
		"Error in vx::math::TestEqual (arg 3), expected 'float' got 'nil'" },
	{ "object", function() return vx.TestEqual(V3(), 1) end,
		"Error in vx::math::TestEqual (arg 1), expected 'float' got 'vx::Vector3 *'" },
}, function(case) check.raises_exactly(case[3], case[2]) end)
print("SegmentClosestPoint and TestEqual answer as declared")
