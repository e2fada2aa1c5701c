-- The Lua classes fRect and iRect (one template over float and int): construction, attributes,
-- operators, members and FromWidthHeight, and the errors each refuses wrong arguments with.
local check = require("support.assertions")
local inf = math.huge

local function corners(r) return { sx = r.sx, sy = r.sy, ex = r.ex, ey = r.ey } end
local function same(r, sx, sy, ex, ey, what) check.equal(corners(r), { sx = sx, sy = sy, ex = ex, ey = ey }, what) end

local records = { fRect = "vx::Rect< float > *|vx::fRect *", iRect = "vx::iRect *|vx::Rect< int > *" }

for _, c in ipairs({
	{ class = vx.fRect, lua = "fRect", name = "vx::Rect< float >", number = "float", other = "iRect" },
	{ class = vx.iRect, lua = "iRect", name = "vx::Rect< int >", number = "int", other = "fRect" },
}) do
	local R, name, lua, T = c.class, c.name, c.lua, c.number

	-- Constructors and FromWidthHeight
	same(R(), 0, 0, 0, 0)
	same(R(2, 3), 2, 3, 2, 3)
	same(R(1, "2", 3, 4), 1, 2, 3, 4)
	local source = R(1, 2, 3, 4)
	local copy = R(source)
	source.sx = 9
	same(copy, 1, 2, 3, 4, "a copy does not follow its source")
	local f = R.FromWidthHeight(10, 20, 30, 40)
	same(f, 10, 20, 40, 60)
	check.equal(f:GetWidth(), 30)
	check.equal(f:GetHeight(), 40)
	same(vx[lua .. "_FromWidthHeight"](1, 2, 3, 4), 1, 2, 4, 6)

	-- Members
	local r = R(0, 0, 10, 10)
	check.cases({
		{ "Inside", function() return r:Inside(5, 5) end, true },
		{ "Inside left edge", function() return r:Inside(0, 5) end, false },
		{ "Inside right edge", function() return r:Inside(10, 5) end, false },
		{ "Inside bottom edge", function() return r:Inside(5, 10) end, false },
		{ "Inside corner", function() return r:Inside(0, 0) end, false },
		{ "Intersects shared edge", function() return r:Intersects(R(10, 0, 20, 10)) end, true },
		{ "Intersects corner", function() return r:Intersects(R(10, 10, 20, 20)) end, true },
		{ "Intersects apart", function() return r:Intersects(R(11, 0, 20, 10)) end, false },
		{ "FitsInside sizes only", function() return R(100, 100, 110, 110):FitsInside(r) end, true },
		{ "FitsInside wider", function() return R(0, 0, 11, 1):FitsInside(r) end, false },
	}, function(case) check.equal(case[2](), case[3], case[1]) end)
	check.cases({
		{ "Intersection", function() return r:Intersection(R(5, 5, 20, 20)) end, 5, 5, 10, 10 },
		{ "Intersection apart", function() return R(0, 0, 1, 1):Intersection(R(2, 2, 3, 3)) end, 1, 1, 2, 2 },
		{ "Grow", function() return r:Grow(1) end, -1, -1, 11, 11 },
		{ "Grow negative", function() return r:Grow(-2) end, 2, 2, 8, 8 },
		{ "Cropped", function() return r:Cropped(1, 2, 3, 4) end, 1, 2, 7, 6 },
		{ "Offset", function() return r:Offset(5, -5) end, 5, -5, 15, 5 },
		{ "times", function() return R(1, 2, 3, 4) * 2 end, 2, 4, 6, 8 },
		{ "times as method", function() return R(1, 2, 3, 4):__mul("3") end, 3, 6, 9, 12 },
		{ "divided", function() return R(2, 4, 6, 8) / 2 end, 1, 2, 3, 4 },
	}, function(case)
		same(case[2](), case[3], case[4], case[5], case[6], case[1])
		same(r, 0, 0, 10, 10, "the rectangle is unchanged")
	end)

	-- In place
	check.cases({
		{ "SetWidth", function(w) w:SetWidth(5) end, 1, 2, 6, 4 },
		{ "SetHeight", function(w) w:SetHeight(-5) end, 1, 2, 3, -3 },
		{ "Set()", function(w) w:Set() end, 0, 0, 0, 0 },
		{ "Set(x)", function(w) w:Set(5) end, 5, 0, 5, 0 },
		{ "Set(x, y)", function(w) w:Set(5, 6) end, 5, 6, 5, 6 },
		{ "Set(four)", function(w) w:Set(5, 6, 7, "8") end, 5, 6, 7, 8 },
		{ "attributes", function(w) w.sx, w.sy, w.ex, w.ey = 4, 3, 2, 1 end, 4, 3, 2, 1 },
	}, function(case)
		local w = R(1, 2, 3, 4)
		check.equal(select("#", case[2](w)), 0, "returns nothing")
		same(w, case[3], case[4], case[5], case[6], case[1])
	end)

	-- Errors
	local set_prototypes = "Wrong arguments for overloaded function '" .. lua .. "_Set'\n" ..
		"  Possible C/C++ prototypes are:\n" ..
		"    " .. name .. "::Set(" .. T .. "," .. T .. "," .. T .. "," .. T .. ")\n" ..
		"    " .. name .. "::Set(" .. T .. "," .. T .. ")\n" ..
		"    " .. name .. "::Set(" .. T .. ")\n" ..
		"    " .. name .. "::Set()\n"
	local new_prototypes = "Wrong arguments for overloaded function 'new_" .. lua .. "'\n" ..
		"  Possible C/C++ prototypes are:\n" ..
		"    " .. name .. "::Rect(" .. name .. " const &)\n" ..
		"    " .. name .. "::Rect(" .. T .. "," .. T .. "," .. T .. "," .. T .. ")\n" ..
		"    " .. name .. "::Rect(" .. T .. "," .. T .. ")\n" ..
		"    " .. name .. "::Rect()\n"
	local other = vx[c.other]()
	check.cases({
		{ name = "new three", call = function() return R(1, 2, 3) end, message = new_prototypes },
		{ name = "new five", call = function() return R(1, 2, 3, 4, 5) end, message = new_prototypes },
		{ name = "new number", call = function() return R(5) end,
			message = "Error in " .. name .. "::Rect (arg 1), expected '" .. name .. " const &' got 'number'" },
		{ name = "new other class", call = function() return R(other) end,
			message = "Error in new_" .. lua .. " (arg 1), expected '" .. records[lua] .. "' got '" .. records[c.other] .. "'" },
		{ name = "new text", call = function() return R(1, 2, "x", 4) end,
			message = "Error in " .. name .. "::Rect (arg 3), expected '" .. T .. "' got 'string'" },
		{ name = "Set three", call = function() return r:Set(1, 2, 3) end, message = set_prototypes },
		{ name = "Set none", call = function() return r.Set() end, message = set_prototypes },
		{ name = "Set text", call = function() return r:Set("x") end,
			message = "Error in " .. name .. "::Set (arg 2), expected '" .. T .. "' got 'string'" },
		{ name = "GetWidth count", call = function() return r:GetWidth(1) end,
			message = "Error in " .. name .. "::GetWidth expected 1..1 args, got 2" },
		{ name = "Inside count", call = function() return r:Inside(1) end,
			message = "Error in " .. name .. "::Inside expected 3..3 args, got 2" },
		{ name = "Cropped count", call = function() return r:Cropped(1, 2, 3) end,
			message = "Error in " .. name .. "::Cropped expected 5..5 args, got 4" },
		{ name = "FromWidthHeight count", call = function() return R.FromWidthHeight(1, 2, 3) end,
			message = "Error in " .. name .. "::FromWidthHeight expected 4..4 args, got 3" },
		{ name = "GetWidth object nil", call = function() return r.GetWidth(nil) end,
			message = "Error in " .. name .. "::GetWidth (arg 1), expected '" .. name .. " const *' got 'nil'" },
		{ name = "SetWidth object nil", call = function() return r.SetWidth(nil, 1) end,
			message = "Error in " .. name .. "::SetWidth (arg 1), expected '" .. name .. " *' got 'nil'" },
		{ name = "GetWidth other class", call = function() return r.GetWidth(other) end,
			message = "Error in " .. lua .. "_GetWidth (arg 1), expected '" .. records[lua] .. "' got '" .. records[c.other] .. "'" },
		{ name = "Intersects number", call = function() return r:Intersects(1) end,
			message = "Error in " .. name .. "::Intersects (arg 2), expected '" .. name .. " const &' got 'number'" },
		{ name = "Intersection other class", call = function() return r:Intersection(other) end,
			message = "Error in " .. lua .. "_Intersection (arg 2), expected '" .. records[lua] .. "' got '" .. records[c.other] .. "'" },
		{ name = "number on the left", call = function() return 2 * r end,
			message = "Error in " .. name .. "::operator * (arg 1), expected '" .. name .. " const *' got 'number'" },
		{ name = "rect times rect", call = function() return r * r end,
			message = "Error in " .. name .. "::operator * (arg 2), expected '" .. T .. "' got '" .. records[lua] .. "'" },
		{ name = "divided by text", call = function() return r / "x" end,
			message = "Error in " .. name .. "::operator / (arg 2), expected '" .. T .. "' got 'string'" },
		{ name = "operator count", call = function() return r:__mul() end,
			message = "Error in " .. name .. "::operator * expected 2..2 args, got 1" },
		{ name = "attribute text", call = function() r.ex = "x" end,
			message = "Error in " .. name .. "::ex (arg 2), expected '" .. T .. "' got 'string'" },
	}, function(case) check.raises_exactly(case.message, case.call) end)
	check.raises("attempt to perform arithmetic", function() return r + r end)
	check.raises("attempt to perform arithmetic", function() return -r end)
end

-- Where the float instance differs
local F = vx.fRect
same(F(1, 2, 3, 4) / 0, inf, inf, inf, inf)
same(F(0.1, 0, 0, 0), 0.10000000149011612, 0, 0, 0)
check.equal(F(0, 0, 10, 10):Intersects(F(10.5, 0, 20, 10)), false)
check.equal(F(0, 0, 10, 10):Inside(0.5, 9.5), true)

-- Where the int instance differs: truncation, integer division, wrapping, division by zero
local I = vx.iRect
local max, min = 2 ^ 31 - 1, -2 ^ 31
check.cases({
	{ "truncated", function() return I(0.9, 1.9, 2.9, -3.9) end, 0, 1, 2, -3 },
	{ "divided", function() return I(-7, 7, 9, 10) / 2 end, -3, 3, 4, 5 },
	{ "times truncated", function() return I(1, 2, 3, 4) * 2.9 end, 2, 4, 6, 8 },
	{ "largest by -1", function() return I(max, 0, 1, 2) / -1 end, -max, 0, -1, -2 },
	{ "Grow wraps", function() return I(min, 0, max, 0):Grow(1) end, max, -1, min, 1 },
	{ "Offset wraps", function() return I(0, 0, max, 0):Offset(1, 0) end, 1, 0, min, 0 },
}, function(case) same(case[2](), case[3], case[4], case[5], case[6], case[1]) end)
check.equal(I(min, 0, max, 0):GetWidth(), -1, "the width wraps around")
check.equal(I(0, 0, 10, 10):Inside(2.5, 3), true)
check.cases({
	{ "by zero", function() return I(1, 2, 3, 4) / 0 end, "integer division by zero" },
	{ "by a fraction", function() return I(1, 2, 3, 4) / 0.5 end, "integer division by zero" },
	{ "as method", function() return I(1, 2, 3, 4):__div(0) end, "integer division by zero" },
	{ "smallest by -1", function() return I(0, 0, 1, min) / -1 end, "integer division overflow" },
}, function(case) check.raises_exactly(case[3], case[2]) end)
print("fRect and iRect bind their members")
