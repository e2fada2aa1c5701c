-- The Lua classes fPoint and iPoint (one template over float and int): construction, attributes,
-- Set, and the errors they refuse wrong arguments with.
local check = require("support.assertions")

local function xy(p) return { x = p.x, y = p.y } end

for _, c in ipairs({
	{ class = vx.fPoint, lua = "fPoint", name = "vx::Point< float >", number = "float",
		record = "vx::Point< float > *|vx::fPoint *" },
	{ class = vx.iPoint, lua = "iPoint", name = "vx::Point< int >", number = "int",
		record = "vx::iPoint *|vx::Point< int > *" },
}) do
	local P, name = c.class, c.name
	check.equal(xy(P()), { x = 0, y = 0 })
	check.equal(xy(P(2, "-3")), { x = 2, y = -3 })
	local p = P(1, 2)
	check.equal(select("#", p:Set(5, 6)), 0, "Set returns nothing")
	check.equal(xy(p), { x = 5, y = 6 })
	p.x, p.y = 7, "8"
	check.equal(xy(p), { x = 7, y = 8 })
	check.equal(p == p, true, "the same box")
	check.equal(P(1, 2) == P(1, 2), false, "two points are two objects")

	local prototypes = "Wrong arguments for overloaded function 'new_" .. c.lua .. "'\n" ..
		"  Possible C/C++ prototypes are:\n" ..
		"    " .. name .. "::Point(" .. c.number .. "," .. c.number .. ")\n" ..
		"    " .. name .. "::Point()\n"
	check.cases({
		{ name = "one", call = function() return P(1) end, message = prototypes },
		{ name = "three", call = function() return P(1, 2, 3) end, message = prototypes },
		{ name = "text", call = function() return P(1, "x") end,
			message = "Error in " .. name .. "::Point (arg 2), expected '" .. c.number .. "' got 'string'" },
		{ name = "Set count", call = function() return p:Set(1) end,
			message = "Error in " .. name .. "::Set expected 3..3 args, got 2" },
		{ name = "Set table", call = function() return p:Set({}, 1) end,
			message = "Error in " .. name .. "::Set (arg 2), expected '" .. c.number .. "' got 'table'" },
		{ name = "Set object nil", call = function() return p.Set(nil, 1, 2) end,
			message = "Error in " .. name .. "::Set (arg 1), expected '" .. name .. " *' got 'nil'" },
		{ name = "Set other class", call = function() return p.Set(vx.Vector2(), 1, 2) end,
			message = "Error in " .. c.lua .. "_Set (arg 1), expected '" .. c.record .. "' got 'vx::Vector2 *|vx::tVector2< float > *'" },
		{ name = "attribute text", call = function() p.y = "y" end,
			message = "Error in " .. name .. "::y (arg 2), expected '" .. c.number .. "' got 'string'" },
	}, function(case) check.raises_exactly(case.message, case.call) end)
	check.raises("attempt to perform arithmetic", function() return p + p end)
end

check.equal(vx.fPoint(0.1, 0).x, 0.10000000149011612, "single precision")
check.equal(xy(vx.iPoint(2.7, -2.7)), { x = 2, y = -2 }, "truncated towards zero")
local p = vx.iPoint()
p.x = -1.9
check.equal(p.x, -1)
print("fPoint and iPoint bind their members")
