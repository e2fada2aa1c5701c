-- The Lua class IntBitflag: construction, the chaining members (which answer the same box), the
-- tests, equality, and the count, type and object errors.
local check = require("support.assertions")
local F = vx.IntBitflag

check.equal(F():get(), 0, "empty")
check.equal(F():none(), true, "none")
check.equal(F(5):any(), true, "any")

check.cases({
	{ F(5):test(4), true }, { F(5):test(2), false }, { F(5):test(F(1)), true }, { F(5):test(F(10)), false },
	{ F(-1):get(), 4294967295 }, { F(2.7):get(), 2 }, { F(-2.7):get(), 4294967294 },
	{ F(F(9)):get(), 9 }, { F(1):raise(6):drop(2):get(), 5 }, { F(5):set(8, true):set(1, false):get(), 12 },
	{ F(3):l_and(F(6)):get(), 2 }, { F(3):l_and(6):get(), 2 }, { F(3):l_or(4):get(), 7 }, { F(3):l_or(F(8)):get(), 11 },
	{ F(3) == F(3), true }, { F(3) == F(4), false }, { F(3) == 3, false },
}, function(case) check.equal(case[1], case[2]) end)

-- The chaining members answer the very box they were called on, which keeps the set alive.
local f = F(1)
check.equal(rawequal(f:raise(2), f), true, "raise answers the same box")
local chained = F(1):raise(2)
collectgarbage()
check.equal(chained:get(), 3, "the answer outlives the expression that made it")
f:clear()
check.equal(f:get(), 0, "clear")

local copy_source = F(4)
local copy = F(copy_source)
copy:raise(1)
check.equal(copy_source:get(), 4, "a copy is independent")

local constructor_overloads = "Wrong arguments for overloaded function 'new_IntBitflag'\n"
	.. "  Possible C/C++ prototypes are:\n"
	.. "    vx::bitflag< int >::bitflag(vx::bitflag< int > const &)\n"
	.. "    vx::bitflag< int >::bitflag(int)\n"
	.. "    vx::bitflag< int >::bitflag()\n"
local function member_overloads(symbol, first, second)
	return "Wrong arguments for overloaded function '" .. symbol .. "'\n  Possible C/C++ prototypes are:\n"
		.. "    " .. first .. "\n    " .. second .. "\n"
end
local B = "vx::bitflag< int >"

check.cases({
	{ name = "two arguments", call = function() F(1, 2) end, message = constructor_overloads },
	{ name = "string", call = function() F("x") end,
		message = "Error in " .. B .. "::bitflag (arg 1), expected 'int' got 'string'" },
	{ name = "nil", call = function() F(nil) end,
		message = "Error in " .. B .. "::bitflag (arg 1), expected 'int' got 'nil'" },
	{ name = "l_and count", call = function() f:l_and() end,
		message = member_overloads("IntBitflag_l_and", B .. "::operator &=(int)", B .. "::operator &=(" .. B .. " const &)") },
	{ name = "l_or count", call = function() f:l_or(1, 2) end,
		message = member_overloads("IntBitflag_l_or", B .. "::operator |=(int)", B .. "::operator |=(" .. B .. " const &)") },
	{ name = "test count", call = function() f:test() end,
		message = member_overloads("IntBitflag_test", B .. "::test(" .. B .. " const &) const", B .. "::test(int) const") },
	{ name = "l_and string", call = function() f:l_and("x") end,
		message = "Error in " .. B .. "::operator &= (arg 2), expected 'int' got 'string'" },
	{ name = "test table", call = function() f:test({}) end,
		message = "Error in " .. B .. "::test (arg 2), expected 'int' got 'table'" },
	{ name = "set number", call = function() f:set(1, 1) end,
		message = "Error in " .. B .. "::set (arg 3), expected 'bool' got 'number'" },
	{ name = "set count", call = function() f:set(1) end, message = "Error in " .. B .. "::set expected 3..3 args, got 2" },
	{ name = "raise count", call = function() f:raise() end,
		message = "Error in " .. B .. "::raise expected 2..2 args, got 1" },
	{ name = "get count", call = function() f:get(1) end, message = "Error in " .. B .. "::get expected 1..1 args, got 2" },
	{ name = "eq count", call = function() f.__eq(f) end,
		message = "Error in " .. B .. "::operator == expected 2..2 args, got 1" },
	{ name = "eq number", call = function() f.__eq(f, 3) end,
		message = "Error in " .. B .. "::operator == (arg 2), expected '" .. B .. " const &' got 'number'" },
	{ name = "raise nil object", call = function() f.raise(nil, 1) end,
		message = "Error in " .. B .. "::raise (arg 1), expected '" .. B .. " *' got 'nil'" },
	{ name = "get nil object", call = function() f.get(nil) end,
		message = "Error in " .. B .. "::get (arg 1), expected '" .. B .. " const *' got 'nil'" },
	{ name = "clear other class", call = function() f.clear(vx.time()) end,
		message = "Error in IntBitflag_clear (arg 1), expected '" .. B .. " *' got 'vx::time *'" },
}, function(case) check.raises_exactly(case.message, case.call) end)
print("IntBitflag binds its members")
