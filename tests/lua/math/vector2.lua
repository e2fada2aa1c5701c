-- The Lua classes Vector2 and iVector2 (one template over float and int): construction,
-- attributes, operators, members and statics, and the errors each refuses wrong arguments with.
local check = require("support.assertions")
local inf = math.huge

local function xy(v) return { x = v.x, y = v.y } end

-- What the two classes share, checked on both; `name` is the template instance as errors spell it.
local classes = {
	{ class = vx.Vector2, lua = "Vector2", name = "vx::tVector2< float >", number = "float",
		record = "vx::Vector2 *|vx::tVector2< float > *", other = vx.iVector2 },
	{ class = vx.iVector2, lua = "iVector2", name = "vx::tVector2< int >", number = "int",
		record = "vx::iVector2 *|vx::tVector2< int > *", other = vx.Vector2 },
}

for _, c in ipairs(classes) do
	local V, name, lua = c.class, c.name, c.lua
	local function same(v, x, y, what) check.equal(xy(v), { x = x, y = y }, what) end

	-- Constructors
	same(V(), 0, 0)
	same(V(3, -4), 3, -4)
	same(V("2", "5"), 2, 5)
	local source = V(1, 2)
	local copy = V(source)
	source.x = 9
	same(copy, 1, 2, "a copy does not follow its source")

	local prototypes = "Wrong arguments for overloaded function 'new_" .. lua .. "'\n" ..
		"  Possible C/C++ prototypes are:\n" ..
		"    " .. name .. "::tVector2(" .. c.number .. "," .. c.number .. ")\n" ..
		"    " .. name .. "::tVector2()\n" ..
		"    " .. name .. "::tVector2(" .. name .. " const &)\n"
	check.cases({
		{ name = "three", call = function() return V(1, 2, 3) end, message = prototypes },
		{ name = "number", call = function() return V(1) end,
			message = "Error in " .. name .. "::tVector2 (arg 1), expected '" .. name .. " const &' got 'number'" },
		{ name = "table", call = function() return V({ 1, 2 }) end,
			message = "Error in " .. name .. "::tVector2 (arg 1), expected '" .. name .. " const &' got 'table'" },
		{ name = "other instance", call = function() return V(c.other(1, 2)) end,
			message = "Error in new_" .. lua .. " (arg 1), expected '" .. c.record .. "' got '" ..
				classes[c.other == vx.Vector2 and 1 or 2].record .. "'" },
		{ name = "text", call = function() return V(1, "x") end,
			message = "Error in " .. name .. "::tVector2 (arg 2), expected '" .. c.number .. "' got 'string'" },
	}, function(case) check.raises_exactly(case.message, case.call) end)

	-- Operators
	local a, b = V(6, -4), V(2, 3)
	check.cases({
		{ "add vector", function() return a + b end, 8, -1 },
		{ "add number", function() return a + 1 end, 7, -3 },
		{ "sub vector", function() return a - b end, 4, -7 },
		{ "sub number", function() return a - "2" end, 4, -6 },
		{ "mul vector", function() return a * b end, 12, -12 },
		{ "mul number", function() return a * 2 end, 12, -8 },
		{ "div number", function() return a / 2 end, 3, -2 },
		{ "operator as method", function() return a:__add(b) end, 8, -1 },
	}, function(case)
		same(case[2](), case[3], case[4], case[1])
		same(a, 6, -4, "the left operand is unchanged")
	end)
	check.equal(V(1, 2) == V(1, 2), true)
	check.equal(V(1, 2) == V(1, 3), false)
	check.equal(V(1, 2) == c.other(1, 2), false, "another class is never equal")

	local function operator_prototypes(sign, extra)
		return "Wrong arguments for overloaded function '" .. lua .. "___" ..
			({ ["+"] = "add", ["-"] = "sub", ["*"] = "mul", ["/"] = "div" })[sign] .. "'\n" ..
			"  Possible C/C++ prototypes are:\n" ..
			"    " .. name .. "::operator " .. sign .. "(" .. name .. " const &) const\n" ..
			"    " .. name .. "::operator " .. sign .. "(" .. c.number .. " const) const\n" .. (extra or "")
	end
	check.cases({
		{ name = "number on the left", call = function() return 2 * a end,
			message = "Error in " .. name .. "::operator * (arg 1), expected '" .. name .. " const *' got 'number'" },
		{ name = "text operand", call = function() return a + "x" end,
			message = "Error in " .. name .. "::operator + (arg 2), expected '" .. c.number .. " const' got 'string'" },
		{ name = "other class", call = function() return a - vx.Vector3() end,
			message = "Error in " .. name .. "::operator - (arg 2), expected '" .. c.number .. " const' got 'vx::Vector3 *'" },
		{ name = "other class times", call = function() return a * vx.Vector3() end,
			message = "Error in " .. name .. "::operator * (arg 2), expected '" .. c.number .. " const' got 'vx::Vector3 *'" },
		{ name = "equality count", call = function() return a:__eq() end,
			message = "Error in " .. name .. "::operator == expected 2..2 args, got 1" },
		{ name = "add count", call = function() return a:__add() end, message = operator_prototypes("+") },
		{ name = "div count", call = function() return a:__div(1, 2) end, message = operator_prototypes("/") },
		{ name = "mul count", call = function() return a:__mul() end,
			message = operator_prototypes("*", "    " .. name .. "::operator *(vx::Matrix3 const &) const\n") },
	}, function(case) check.raises_exactly(case.message, case.call) end)
	check.raises("attempt to perform arithmetic", function() return -a end)

	-- The 2-D transform of a Matrix3: (x, y, 1) times the matrix
	local m = vx.Matrix3(1, 0, 0, 0, 1, 0, 10, 20, 1) -- e2 = 10, e5 = 20
	same(V(1, 2) * m, 11, 22)
	same(V(1, 2) * vx.Matrix3.ScaleMatrix(vx.Vector2(2, 3)), 2, 6)

	-- Members
	check.cases({
		{ "Dot", function() return V(1, 2):Dot(V(3, 4)) end, 11 },
		{ "Len2", function() return V(3, 4):Len2() end, 25 },
		{ "Len", function() return V(3, 4):Len() end, 5 },
		{ "Dist2", function() return V.Dist2(V(0, 0), V(1, 1)) end, 2 },
		{ "Dist", function() return V.Dist(V(0, 0), V(3, 4)) end, 5 },
		{ "Dist as module function", function() return vx[lua .. "_Dist"](V(1, 1), V(4, 5)) end, 5 },
	}, function(case) check.equal(case[2](), case[3], case[1]) end)
	same(V(3, -4):Reversed(), -3, 4)
	same(V(0, 0):Normalized(), 0, 0)
	local w = V(7, 8)
	check.equal(select("#", w:Set(1, "2")), 0, "Set returns nothing")
	same(w, 1, 2)
	w.x, w.y = 5, "6"
	same(w, 5, 6)
	w = V(0, 0)
	w:Normalize()
	same(w, 0, 0, "a zero vector stays")

	check.cases({
		{ name = "Set count", call = function() return w:Set(1) end,
			message = "Error in " .. name .. "::Set expected 3..3 args, got 2" },
		{ name = "Set text", call = function() return w:Set(1, "x") end,
			message = "Error in " .. name .. "::Set (arg 3), expected '" .. c.number .. " const' got 'string'" },
		{ name = "Dot count", call = function() return w:Dot() end,
			message = "Error in " .. name .. "::Dot expected 2..2 args, got 1" },
		{ name = "Dot number", call = function() return w:Dot(1) end,
			message = "Error in " .. name .. "::Dot (arg 2), expected '" .. name .. " const &' got 'number'" },
		{ name = "Dot other class", call = function() return w:Dot(c.other()) end,
			message = "Error in " .. lua .. "_Dot (arg 2), expected '" .. c.record .. "' got '" ..
				classes[c.other == vx.Vector2 and 1 or 2].record .. "'" },
		{ name = "Len object nil", call = function() return w.Len(nil) end,
			message = "Error in " .. name .. "::Len (arg 1), expected '" .. name .. " const *' got 'nil'" },
		{ name = "Normalize object number", call = function() return w.Normalize(1) end,
			message = "Error in " .. name .. "::Normalize (arg 1), expected '" .. name .. " *' got 'number'" },
		{ name = "attribute text", call = function() w.x = "x" end,
			message = "Error in " .. name .. "::x (arg 2), expected '" .. c.number .. "' got 'string'" },
		{ name = "Dist count", call = function() return V.Dist(w) end,
			message = "Error in " .. name .. "::Dist expected 2..2 args, got 1" },
		{ name = "Dist2 table", call = function() return V.Dist2(w, { 1, 2 }) end,
			message = "Error in " .. name .. "::Dist2 (arg 2), expected '" .. name .. " const &' got 'table'" },
	}, function(case) check.raises_exactly(case.message, case.call) end)
end

-- Where the float instance differs: single precision, division by the reciprocal, no zero test
local V = vx.Vector2
check.equal(V(0.1, 0).x, 0.10000000149011612)
check.equal(xy(V(1, 2) / 0), { x = inf, y = inf })
local q = V(0, 2) / 0
check.equal(q.x ~= q.x, true, "0 / 0 is NaN")
check.equal(xy(V(1, 2) / V(0, 4)), { x = inf, y = 0.5 })
check.equal(xy(V(1, 2) / 2), { x = 0.5, y = 1 })
check.near(V(3, 4):Normalized(), { x = 0.6, y = 0.8 })
check.equal(V(1, 1):Len(), 1.4142135381698608)
check.equal(V.Dist(V(0, 0), V(1, 1)), 1.4142135381698608)
local n = V(0, 5)
n:Normalize()
check.equal(xy(n), { x = 0, y = 1 })

-- Where the int instance differs: truncation, integer division, whole lengths, wrapping
local I = vx.iVector2
local max, min = 2 ^ 31 - 1, -2 ^ 31
check.cases({
	{ "truncated", function() return I(3.9, -3.9) end, 3, -3 },
	{ "attribute truncated", function() local v = I() v.x = -2.7 return v end, -2, 0 },
	{ "Set truncated", function() local v = I() v:Set(2.9, "-1.5") return v end, 2, -1 },
	{ "div number", function() return I(7, -7) / 2 end, 3, -3 },
	{ "div number truncated", function() return I(7, -7) / 2.9 end, 3, -3 },
	{ "div vector", function() return I(7, 7) / I(2, 3) end, 3, 2 },
	{ "mul truncated", function() return I(1, 2) * 2.9 end, 2, 4 },
	{ "add truncated", function() return I(1, 2) + 0.9 end, 1, 2 },
	{ "Normalized whole", function() return I(3, 4):Normalized() end, 0, 0 },
	{ "Normalized axis", function() return I(5, 0):Normalized() end, 1, 0 },
	{ "Normalized diagonal", function() return I(1, 1):Normalized() end, 1, 1 },
	{ "matrix truncated", function() return I(1, 1) * vx.Matrix3(0.5, 0, 0, 0, -1.5, 0, 0.4, 0, 1) end, 0, -1 },
	{ "add wraps", function() return I(max, min) + 1 end, min, min + 1 },
	{ "sub wraps", function() return I(min, 0) - 1 end, max, -1 },
	{ "mul wraps", function() return I(65536, 3) * I(65536, 1) end, 0, 3 },
	{ "Reversed wraps", function() return I(min, max):Reversed() end, min, -max },
	{ "largest by -1", function() return I(max, 4) / -1 end, -max, -4 },
}, function(case) check.equal(xy(case[2]()), { x = case[3], y = case[4] }, case[1]) end)
check.equal(I(3, 4):Len(), 5)
check.equal(I(1, 1):Len(), 1)
check.equal(I.Dist(I(0, 0), I(1, 1)), 1)
check.equal(I.Dist2(I(0, 0), I(1, 1)), 2)
check.equal(I(46341, 0):Len2(), 46341 * 46341 - 2 ^ 32, "Len2 wraps around")
check.equal(I(max, max):Len(), 2147483647, "Len stops at the largest int")
local z = I(3, 4)
z:Normalize()
check.equal(xy(z), { x = 0, y = 0 })

-- The divisions the processor traps on are Lua errors, not the end of the process
local by_zero, overflow = "integer division by zero", "integer division overflow"
check.cases({
	{ "by number", function() return I(1, 2) / 0 end, by_zero },
	{ "by truncated number", function() return I(1, 2) / 0.5 end, by_zero },
	{ "by vector", function() return I(1, 2) / I(1, 0) end, by_zero },
	{ "as method", function() return I(1, 2):__div(I()) end, by_zero },
	{ "smallest by -1", function() return I(min, 4) / -1 end, overflow },
	{ "smallest by truncated -1", function() return I(4, min) / -1.9 end, overflow },
	{ "smallest by vector -1", function() return I(4, min) / I(1, -1) end, overflow },
}, function(case) check.raises_exactly(case[3], case[2]) end)
print("Vector2 and iVector2 bind their members")
