-- Vectors, colours and matrices made in great numbers, as scripts make them every frame: each one
-- goes with its last reference, its memory serves the next ones, a "__gc" called by hand empties
-- it as it empties any object, and values read from inside another stay valid while it lives.
local check = require("support.assertions")
local V, V2, V4 = vx.Vector3, vx.Vector2, vx.Vector4

-- Every way a script gets a new value: constructors, operators, methods returning one.
local makers = {
	{ name = "constructor", make = function(i) return V(i, i, i) end },
	{ name = "copy", make = function(i) return V(V(i, 0, 0)) end },
	{ name = "sum", make = function(i) return V(i, 0, 0) + V(0, i, 0) end },
	{ name = "product", make = function(i) return V(i, 1, 1) * 2 end },
	{ name = "method", make = function(i) return V(i, 0, 0):Normalized() end },
	{ name = "Vector2", make = function(i) return V2(i, i) * 2 end },
	{ name = "Vector4", make = function(i) return V4(i, i, i, i) end },
	{ name = "Color", make = function(i) return vx.Color(i / 255, 0, 0, 1) end },
	{ name = "Matrix4", make = function(i) return vx.Matrix4() end },
}

check.cases(makers, function(case)
	local seen = setmetatable({}, { __mode = "k" })
	for i = 1, 100 do seen[case.make(i)] = true end
	-- A value with "__gc" is finalised in one cycle and freed in the next.
	collectgarbage()
	collectgarbage()
	check.equal(next(seen), nil, "every value was collected")
end)

check.cases(makers, function(case)
	local function round()
		for i = 1, 5000 do case.make(i) end
		collectgarbage()
		collectgarbage()
		return collectgarbage("count")
	end
	local first = round()
	local last
	for _ = 1, 6 do last = round() end
	check.equal(last <= first + 16, true,
		("memory reused: %.1f KiB after one round, %.1f after seven"):format(first, last))
end)

-- A "__gc" called by hand leaves the value unusable, whichever way it was made.
check.cases({
	{ name = "constructor", make = function() return V(1, 2, 3) end },
	{ name = "sum", make = function() return V(1, 2, 3) + V(1, 1, 1) end },
	{ name = "from a colour", make = function() return V(vx.Color(1, 0, 0, 1)) end },
}, function(case)
	local v = case.make()
	getmetatable(v).__gc(v)
	check.raises_exactly("Error in Vector3_x_get (arg 1), expected 'vx::Vector3 *' got 'vx::Vector3 *'",
		function() return v.x end)
	check.raises_exactly("Error in Vector3___add (arg 1), expected 'vx::Vector3 *' got 'vx::Vector3 *'",
		function() return v + V() end)
	getmetatable(v).__gc(v) -- again: harmless
end)

-- A value taken from a box stays the box's own copy: changing one changes no other.
local a = V(1, 2, 3)
local b = a + V()
b.x = 10
check.equal({ a.x, b.x }, { 1, 10 })
local c = V(a)
c.y = 20
check.equal({ a.y, c.y }, { 2, 20 })
