-- The Lua class Matrix4: construction, element access by rows and columns, operators, transforms,
-- decomposition, builders and the identity, and the errors each refuses wrong arguments with.
local check = require("support.assertions")
local M, V = vx.Matrix4, vx.Vector3
local half_pi = math.pi / 2

local function xyz(v) return { x = v.x, y = v.y, z = v.z } end
local function same(v, x, y, z, what) check.near(v, { x = x, y = y, z = z }, what) end
-- The twelve elements in the order of Set: X axis, Y axis, Z axis, translation.
local function elements(m)
	local list = {}
	for row = 0, 3 do
		local r = m:GetRow(row)
		list[#list + 1], list[#list + 2], list[#list + 3] = r.x, r.y, r.z
	end
	return list
end
local function same_matrix(m, expected, what)
	local got = elements(m)
	for i = 1, 12 do check.near(got[i], expected[i], (what or "") .. " element " .. i) end
end
-- Column c (e4c to e4c+3) read through the rows, which hold its elements as their component c.
local function column(m, c)
	local list, key = {}, ({ "x", "y", "z" })[c + 1]
	for row = 0, 3 do list[row + 1] = m:GetRow(row)[key] end
	return list
end
-- GetColumn gives Vector4 values, present once that class is bound.
local function get_column(m, c)
	local v = m:GetColumn(c)
	if not vx.Vector4 then return column(m, c) end
	return { v.x, v.y, v.z, v.w }
end
local identity = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0 }
local counting = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12 }

-- Constructors
check.cases({
	{ name = "none", make = function() return M() end, expected = identity },
	{ name = "twelve numbers", make = function() return M(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12) end, expected = counting },
	{ name = "numeric strings", make = function() return M("1", 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, "12") end, expected = counting },
	{ name = "copy", make = function() return M(M(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12)) end, expected = counting },
	{ name = "table of twelve", make = function() return M(counting) end, expected = counting },
	{ name = "short table", make = function() return M({ 1, 2, 3 }) end, expected = identity },
	{ name = "long table", make = function() return M({ 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13 }) end, expected = identity },
}, function(case) check.equal(elements(case.make()), case.expected) end)

local new_prototypes = "Wrong arguments for overloaded function 'new_Matrix4'\n" ..
	"  Possible C/C++ prototypes are:\n" ..
	"    vx::Matrix4::Matrix4(float,float,float,float,float,float,float,float,float,float,float,float)\n" ..
	"    vx::Matrix4::Matrix4(vx::Matrix3 const &)\n" ..
	"    vx::Matrix4::Matrix4(vx::array< float > const &)\n" ..
	"    vx::Matrix4::Matrix4(vx::Matrix4 const &)\n" ..
	"    vx::Matrix4::Matrix4()\n"
check.cases({
	{ name = "two", call = function() return M(1, 2) end, message = new_prototypes },
	{ name = "eleven", call = function() return M(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11) end, message = new_prototypes },
	{ name = "text among twelve", call = function() return M(1, 2, 3, 4, 5, "x", 7, 8, 9, 10, 11, 12) end,
		message = "Error in vx::Matrix4::Matrix4 (arg 6), expected 'float' got 'string'" },
	{ name = "number", call = function() return M(5) end, message = "Expected a table of float, got number" },
	{ name = "other class", call = function() return M(V()) end, message = "Expected a table of float, got userdata" },
}, function(case) check.raises_exactly(case.message, case.call) end)

-- Rows, columns, axes
local m = M()
check.equal(xyz(m:GetRow(3)), { x = 0, y = 0, z = 0 }, "a new matrix has no translation")
check.equal(get_column(m, 0), { 1, 0, 0, 0 })
m:Set(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12)
check.cases({
	{ name = "GetX", value = function() return m:GetX() end, 1, 2, 3 },
	{ name = "GetY", value = function() return m:GetY() end, 4, 5, 6 },
	{ name = "GetZ", value = function() return m:GetZ() end, 7, 8, 9 },
	{ name = "GetTranslation", value = function() return m:GetTranslation() end, 10, 11, 12 },
	{ name = "GetRow(1)", value = function() return m:GetRow(1) end, 4, 5, 6 },
	{ name = "GetRow truncates", value = function() return m:GetRow(1.7) end, 4, 5, 6 },
	{ name = "GetRow text", value = function() return m:GetRow("2") end, 7, 8, 9 },
}, function(case) check.equal(xyz(case.value()), { x = case[1], y = case[2], z = case[3] }) end)
check.cases({
	{ 0, { 1, 4, 7, 10 } }, { 1, { 2, 5, 8, 11 } }, { 2, { 3, 6, 9, 12 } },
}, function(case)
	check.equal(column(m, case[1]), case[2])
	check.equal(get_column(m, case[1]), case[2])
end)

check.cases({
	{ name = "SetRow", run = function(x) x:SetRow(1, V(-1, -2, -3)) end, row = 1, v = { -1, -2, -3 } },
	{ name = "SetRow table", run = function(x) x:SetRow(3, { 7, 8, 9 }) end, row = 3, v = { 7, 8, 9 } },
	{ name = "SetX", run = function(x) x:SetX(V(5, 6, 7)) end, row = 0, v = { 5, 6, 7 } },
	{ name = "SetY", run = function(x) x:SetY({ 5, 6, 7 }) end, row = 1, v = { 5, 6, 7 } },
	{ name = "SetZ", run = function(x) x:SetZ(V(5, 6, 7)) end, row = 2, v = { 5, 6, 7 } },
	{ name = "SetTranslation", run = function(x) x:SetTranslation({ 1, 1, 1 }) end, row = 3, v = { 1, 1, 1 } },
	{ name = "SetColumn", run = function(x) x:SetColumn(2, { 1, 2, 3, 4 }) end, column = 2, v = { 1, 2, 3, 4 } },
	{ name = "SetColumn table", run = function(x) x:SetColumn(0, { 1, 2, 3 }) end, column = 0, v = { 1, 2, 3, 1 } },
	{ name = "SetScale", run = function(x) x:SetScale({ 2, 3, 4 }) end, row = 0, v = { 2, 0, 0 } },
}, function(case)
	local x = M()
	check.equal(select("#", case.run(x)), 0, "returns nothing")
	if case.row then
		check.equal(xyz(x:GetRow(case.row)), { x = case.v[1], y = case.v[2], z = case.v[3] })
	else
		check.equal(column(x, case.column), case.v)
	end
end)
local scaled = M()
scaled:SetScale(V(2, 3, 4))
same(scaled:GetScale(), 2, 3, 4, "SetScale then GetScale")
same(M(2, 0, 0, 0, 3, 4, 0, 0, 0, 0, 0, 0):GetScale(), 2, 5, 0, "GetScale measures the axes")

-- Set
check.cases({
	{ name = "twelve numbers", run = function(x) x:Set(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12) end, expected = counting },
	{ name = "table of twelve", run = function(x) x:Set(counting) end, expected = counting },
	{ name = "short table", run = function(x) x:Set({ 1, 2, 3 }) end, expected = identity },
	{ name = "empty table", run = function(x) x:Set({}) end, expected = identity },
	{ name = "text in table", run = function(x) x:Set({ 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, "a" }) end,
		expected = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 0 } },
}, function(case)
	local x = M()
	check.equal(select("#", case.run(x)), 0, "returns nothing")
	check.equal(elements(x), case.expected)
end)

-- Operators
local t = M.TranslationMatrix(V(1, 2, 3))
local s = M.ScaleMatrix(V(2, 2, 2))
check.cases({
	{ name = "add", value = function() return M(counting) + M() end, expected = { 2, 2, 3, 4, 6, 6, 7, 8, 10, 10, 11, 12 } },
	{ name = "times number", value = function() return M(counting) * 2 end,
		expected = { 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24 } },
	{ name = "times numeric string", value = function() return M() * "3" end, expected = { 3, 0, 0, 0, 3, 0, 0, 0, 3, 0, 0, 0 } },
	{ name = "scale applied first", value = function() return t * s end, expected = { 2, 0, 0, 0, 2, 0, 0, 0, 2, 1, 2, 3 } },
	{ name = "translation applied first", value = function() return s * t end, expected = { 2, 0, 0, 0, 2, 0, 0, 0, 2, 2, 4, 6 } },
	{ name = "operator as method", value = function() return t:__mul(M()) end, expected = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 2, 3 } },
}, function(case) check.equal(elements(case.value()), case.expected) end)
check.equal(elements(t), { 1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 2, 3 }, "the left operand is unchanged")

check.cases({
	{ M() == M(), true },
	{ M() == M.Identity, true },
	{ M(counting) == M(counting), true },
	{ M(counting) == M(), false },
	{ M(0 / 0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0) == M(0 / 0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0), false },
	{ M() == 1, false },
}, function(case) check.equal(case[1], case[2]) end)

local mul_prototypes = "Wrong arguments for overloaded function 'Matrix4___mul'\n" ..
	"  Possible C/C++ prototypes are:\n" ..
	"    vx::Matrix4::operator *(vx::Matrix4 const &) const\n" ..
	"    vx::Matrix4::operator *(float) const\n"
check.cases({
	{ name = "number on the left", call = function() return 2 * m end,
		message = "Error in vx::Matrix4::operator * (arg 1), expected 'vx::Matrix4 const *' got 'number'" },
	{ name = "times vector", call = function() return m * V(1, 2, 3) end,
		message = "Error in vx::Matrix4::operator * (arg 2), expected 'float' got 'vx::Vector3 *'" },
	{ name = "times table", call = function() return m * {} end,
		message = "Error in vx::Matrix4::operator * (arg 2), expected 'float' got 'table'" },
	{ name = "add number", call = function() return m + 1 end,
		message = "Error in vx::Matrix4::operator + (arg 2), expected 'vx::Matrix4 const &' got 'number'" },
	{ name = "add other class", call = function() return m + V() end,
		message = "Error in Matrix4___add (arg 2), expected 'vx::Matrix4 *' got 'vx::Vector3 *'" },
	{ name = "add count", call = function() return m:__add() end,
		message = "Error in vx::Matrix4::operator + expected 2..2 args, got 1" },
	{ name = "equality count", call = function() return m:__eq(m, m) end,
		message = "Error in vx::Matrix4::operator == expected 2..2 args, got 3" },
	{ name = "mul count", call = function() return m:__mul() end, message = mul_prototypes },
}, function(case) check.raises_exactly(case.message, case.call) end)
check.raises("attempt to perform arithmetic", function() return m - m end)
check.raises("attempt to perform arithmetic", function() return -m end)
check.raises("attempt to perform arithmetic", function() return m / 2 end)

-- Vector3 * Matrix4: the point transform, translation included
check.cases({
	{ name = "identity", value = function() return V(1, 2, 3) * M() end, 1, 2, 3 },
	{ name = "translation", value = function() return V(1, 2, 3) * t end, 2, 4, 6 },
	{ name = "scale", value = function() return V(1, 2, 3) * s end, 2, 4, 6 },
	{ name = "elements", value = function() return V(1, 1, 1) * M(counting) end, 1 + 4 + 7 + 10, 2 + 5 + 8 + 11, 3 + 6 + 9 + 12 },
	{ name = "rotation", value = function() return V(1, 0, 0) * M.RotationMatrix({ 0, 0, half_pi }) end, 0, 1, 0 },
	{ name = "as method", value = function() return V(0, 0, 0):__mul(t) end, 1, 2, 3 },
}, function(case) same(case.value(), case[1], case[2], case[3]) end)

-- Transforms
local turn = M.RotationMatrix({ 0, 0, half_pi })
turn:SetTranslation({ 5, 5, 5 })
check.cases({
	{ name = "Rotate leaves out the translation", value = function() return turn:Rotate(V(1, 0, 0)) end, 0, 1, 0 },
	{ name = "Rotate table", value = function() return turn:Rotate({ 0, 1, 0 }) end, -1, 0, 0 },
	{ name = "Rotate count 1", value = function() return turn:Rotate(V(1, 0, 0), 1) end, 0, 1, 0 },
	{ name = "Rotate count 0 gives the input", value = function() return turn:Rotate(V(1, 0, 0), 0) end, 1, 0, 0 },
	{ name = "Rotate count past one vector", value = function() return turn:Rotate(V(1, 0, 0), 1000) end, 0, 1, 0 },
	{ name = "Rotate count past 32 bits", value = function() return turn:Rotate(V(1, 0, 0), 2 ^ 40) end, 0, 1, 0 },
	{ name = "InversedFast", value = function() return V(1, 2, 3) * t:InversedFast() end, 0, 0, 0 },
	{ name = "InversedFast undoes a turn", value = function() return (V(1, 2, 3) * turn) * turn:InversedFast() end, 1, 2, 3 },
	{ name = "Orthonormalized axes", value = function() return M(2, 0, 0, 1, 3, 0, 0, 0, 4, 7, 8, 9):Orthonormalized():GetScale() end, 1, 1, 1 },
	{ name = "Orthonormalized keeps the translation",
		value = function() return M(2, 0, 0, 1, 3, 0, 0, 0, 4, 7, 8, 9):Orthonormalized():GetTranslation() end, 7, 8, 9 },
	{ name = "LookAt points Z at the target", value = function() return t:LookAt(V(1, 2, 10)):GetZ() end, 0, 0, 1 },
	{ name = "LookAt keeps the position", value = function() return t:LookAt({ 5, 2, 3 }):GetTranslation() end, 1, 2, 3 },
	{ name = "LookAt sideways", value = function() return t:LookAt({ 5, 2, 3 }):GetZ() end, 1, 0, 0 },
	{ name = "LookAt keeps the scale", value = function() return (t * s):LookAt({ 5, 2, 3 }):GetScale() end, 2, 2, 2 },
	{ name = "LookAt with up", value = function() return M():LookAt(V(0, 0, 1), V(1, 0, 0)):GetY() end, 1, 0, 0 },
}, function(case) same(case.value(), case[1], case[2], case[3]) end)

-- Degenerate input gives values, never a fault
for _, call in ipairs({
	function() return M():LookAt(V(0, 0, 0)) end,
	function() return M(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0):InversedFast() end,
	function() return M(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0):Orthonormalized() end,
	function() return M(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0):GetRotation(6) end,
	function() return M.LerpAsOrthonormalBase(M(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0), M(), 0 / 0) end,
	function() return M.RotationMatrix({ 0 / 0, math.huge, 1 }, 3) end,
}) do
	check.equal(type(call()), "userdata")
end

-- Rotation angles
local angles = V(0.1, 0.2, 0.3)
check.cases({
	{ name = "default order", value = function() return M.RotationMatrix(angles):GetRotation() end },
	{ name = "order 4", value = function() return M.RotationMatrix(angles, 4):GetRotation(4) end },
	{ name = "order 0", value = function() return M.RotationMatrix(angles, 0):GetRotation(0) end },
	{ name = "order 5", value = function() return vx.Matrix4_RotationMatrix({ 0.1, 0.2, 0.3 }, 5):GetRotation(5) end },
	{ name = "order as text", value = function() return M.RotationMatrix(angles, "2"):GetRotation(2.9) end },
}, function(case) same(case.value(), 0.1, 0.2, 0.3) end)
check.equal(elements(M.RotationMatrix(angles)), elements(M.RotationMatrix(angles, 4)), "RotationMatrix defaults to YXZ")
check.equal(xyz(turn:GetRotation()), xyz(turn:GetRotation(4)), "GetRotation defaults to YXZ")
check.equal(elements(M.RotationMatrix({ 0, 0, 0 }, 0)), identity)

-- Decompose
local built = M.TransformationMatrix(V(1, 2, 3), angles, V(2, 3, 4))
local position, scale, rotation = built:Decompose(4)
same(position, 1, 2, 3, "Decompose position")
same(scale, 2, 3, 4, "Decompose scale")
same(rotation, 0.1, 0.2, 0.3, "Decompose Euler angles")
check.equal(select("#", built:Decompose(4)), 3, "three results")
position, scale = built:Decompose()
same(position, 1, 2, 3, "Decompose() position")
same(scale, 2, 3, 4, "Decompose() scale")
check.equal(select("#", built:Decompose()), 3, "three results")

-- Builders
check.cases({
	{ name = "TranslationMatrix", value = function() return M.TranslationMatrix({ 1, 2, 3 }) end,
		expected = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 2, 3 } },
	{ name = "ScaleMatrix", value = function() return vx.Matrix4_ScaleMatrix(V(2, 3, 4)) end,
		expected = { 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0 } },
	{ name = "TransformationMatrix Euler", value = function() return M.TransformationMatrix(V(1, 2, 3), { 0, 0, 0 }) end,
		expected = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 2, 3 } },
	{ name = "TransformationMatrix Euler scaled", value = function() return M.TransformationMatrix({ 1, 2, 3 }, V(), { 2, 3, 4 }) end,
		expected = { 2, 0, 0, 0, 3, 0, 0, 0, 4, 1, 2, 3 } },
	{ name = "LerpAsOrthonormalBase start", value = function() return M.LerpAsOrthonormalBase(t, s, 0) end,
		expected = elements(t) },
	{ name = "LerpAsOrthonormalBase end", value = function() return M.LerpAsOrthonormalBase(t, s, 1) end,
		expected = elements(s) },
	{ name = "LerpAsOrthonormalBase half", value = function() return M.LerpAsOrthonormalBase(M(), s * 3, 0.5) end,
		expected = { 3.5, 0, 0, 0, 3.5, 0, 0, 0, 3.5, 0, 0, 0 } },
	{ name = "LerpAsOrthonormalBase linear", value = function() return vx.Matrix4_LerpAsOrthonormalBase(M(), M(counting), 0.5, true) end,
		expected = { 1, 1, 1.5, 2, 3, 3, 3.5, 4, 5, 5, 5.5, 6 } },
}, function(case) same_matrix(case.value(), case.expected) end)
-- Slerped, not element-wise: a half turn's midpoint keeps unit axes
same(M.LerpAsOrthonormalBase(M(), turn, 0.5):GetScale(), 1, 1, 1, "slerp keeps unit axes")
same(M.LerpAsOrthonormalBase(M(), turn, 0.5, true):GetX(), 0.5, 0.5, 0, "linear mixes the axes")

-- Results that are Matrix3 values
if vx.Matrix3 then
	local r = M.RotationMatrix(angles):GetRotationMatrix()
	check.equal(elements(M.TransformationMatrix(V(1, 2, 3), r)), elements(M.TransformationMatrix(V(1, 2, 3), angles)))
	local _, _, r3 = built:Decompose()
	check.equal(getmetatable(r3), getmetatable(vx.Matrix3()), "Decompose() gives a Matrix3")
	same_matrix(M(r3), elements(M.RotationMatrix(angles)), "Decompose() rotation")
	same_matrix(M.TransformationMatrix({ 1, 2, 3 }, r3, { 2, 3, 4 }), elements(built), "TransformationMatrix from a Matrix3")
end

-- Wrong counts and types
local function prototypes(symbol, ...)
	return "Wrong arguments for overloaded function '" .. symbol .. "'\n  Possible C/C++ prototypes are:\n" ..
		table.concat({ ... }, "\n") .. "\n"
end
check.cases({
	{ name = "GetRow count", call = function() return m:GetRow() end, message = "Error in vx::Matrix4::GetRow expected 2..2 args, got 1" },
	{ name = "SetRow count", call = function() return m:SetRow(1) end, message = "Error in vx::Matrix4::SetRow expected 3..3 args, got 2" },
	{ name = "GetX count", call = function() return m:GetX(1) end, message = "Error in vx::Matrix4::GetX expected 1..1 args, got 2" },
	{ name = "InversedFast count", call = function() return m.InversedFast() end,
		message = "Error in vx::Matrix4::InversedFast expected 1..1 args, got 0" },
	{ name = "TranslationMatrix count", call = function() return M.TranslationMatrix() end,
		message = "Error in vx::Matrix4::TranslationMatrix expected 1..1 args, got 0" },
	{ name = "GetRow negative", call = function() return m:GetRow(-1) end, message = "number must not be negative" },
	{ name = "SetColumn negative", call = function() return m:SetColumn(-1, { 1, 2, 3 }) end, message = "number must not be negative" },
	{ name = "Rotate negative count", call = function() return m:Rotate({ 1, 2, 3 }, -1) end, message = "number must not be negative" },
	{ name = "GetRow not a number", call = function() return m:GetRow(0 / 0) end, message = "number must not be negative" },
	{ name = "GetRow past the matrix", call = function() return m:GetRow(4) end, message = "index 4 out of range 0..3" },
	{ name = "SetRow past the matrix", call = function() return m:SetRow(2 ^ 40, V()) end, message = "index 4294967295 out of range 0..3" },
	{ name = "GetColumn past the matrix", call = function() return m:GetColumn(3) end, message = "index 3 out of range 0..2" },
	{ name = "SetColumn past the matrix", call = function() return m:SetColumn(1e9, { 1, 2, 3 }) end, message = "index 1000000000 out of range 0..2" },
	{ name = "GetRow text", call = function() return m:GetRow("x") end,
		message = "Error in vx::Matrix4::GetRow (arg 2), expected 'uint' got 'string'" },
	{ name = "SetRow vector", call = function() return m:SetRow(1, 5) end,
		message = "Error in Matrix4_SetRow (arg 3), expected 'vx::Vector3 const &' got 'number'" },
	{ name = "SetRow short table", call = function() return m:SetRow(1, { 1, 2 }) end,
		message = "Error in Matrix4_SetRow (arg 3), expected 'vx::Vector3 const &' got 'table'" },
	{ name = "SetColumn vector", call = function() return m:SetColumn(1, true) end,
		message = "Error in Matrix4_SetColumn (arg 3), expected 'vx::Vector4 const &' got 'boolean'" },
	{ name = "SetX nil", call = function() return m:SetX(nil) end,
		message = "Error in Matrix4_SetX (arg 2), expected 'vx::Vector3 const &' got 'nil'" },
	{ name = "Rotate vector", call = function() return m:Rotate(1) end,
		message = "Error in Matrix4_Rotate (arg 2), expected 'vx::Vector3 const *' got 'number'" },
	{ name = "LookAt up", call = function() return m:LookAt(V(), 1) end,
		message = "Error in Matrix4_LookAt (arg 3), expected 'vx::Vector3 const *' got 'number'" },
	{ name = "GetRotation order", call = function() return m:GetRotation("x") end,
		message = "Error in vx::Matrix4::GetRotation (arg 2), expected 'vx::math::RotationOrder' got 'string'" },
	{ name = "Lerp flag", call = function() return M.LerpAsOrthonormalBase(m, m, 0.5, 1) end,
		message = "Error in vx::Matrix4::LerpAsOrthonormalBase (arg 4), expected 'bool' got 'number'" },
	{ name = "Lerp matrix", call = function() return M.LerpAsOrthonormalBase(m, {}, 0.5) end,
		message = "Error in vx::Matrix4::LerpAsOrthonormalBase (arg 2), expected 'vx::Matrix4 const &' got 'table'" },
	{ name = "Lerp other class", call = function() return M.LerpAsOrthonormalBase(V(), m, 0.5) end,
		message = "Error in Matrix4_LerpAsOrthonormalBase (arg 1), expected 'vx::Matrix4 *' got 'vx::Vector3 *'" },
	{ name = "TransformationMatrix other class", call = function() return M.TransformationMatrix(V(), M()) end,
		message = "Error in Matrix4_TransformationMatrix (arg 2), expected 'vx::Vector3 const &' got 'vx::Matrix4 *'" },
	{ name = "Set boolean", call = function() return m:Set(true) end, message = "Expected a table of float, got boolean" },
	{ name = "Set number", call = function() return m:Set(5) end, message = "Expected a table of float, got number" },
	{ name = "object number", call = function() return m.GetX(5) end,
		message = "Error in vx::Matrix4::GetX (arg 1), expected 'vx::Matrix4 const *' got 'number'" },
	{ name = "object nil", call = function() return m.GetRow(nil, 1) end,
		message = "Error in vx::Matrix4::GetRow (arg 1), expected 'vx::Matrix4 const *' got 'nil'" },
	{ name = "in-place object nil", call = function() return m.SetTranslation(nil, V()) end,
		message = "Error in vx::Matrix4::SetTranslation (arg 1), expected 'vx::Matrix4 *' got 'nil'" },
	{ name = "object other class", call = function() return m.GetScale(V()) end,
		message = "Error in Matrix4_GetScale (arg 1), expected 'vx::Matrix4 *' got 'vx::Vector3 *'" },
	{ name = "Set count", call = function() return m:Set(1, 2) end, message = prototypes("Matrix4_Set",
		"    vx::Matrix4::Set(float,float,float,float,float,float,float,float,float,float,float,float)",
		"    vx::Matrix4::Set(vx::array< float > const &)") },
	{ name = "GetRotation count", call = function() return m:GetRotation(1, 2) end, message = prototypes("Matrix4_GetRotation",
		"    vx::Matrix4::GetRotation(vx::math::RotationOrder) const",
		"    vx::Matrix4::GetRotation() const") },
	{ name = "Decompose count", call = function() return m:Decompose(1, 2) end, message = prototypes("Matrix4_Decompose",
		"    vx::Matrix4::Decompose(vx::Vector3 *,vx::Vector3 *,vx::Matrix3 *) const",
		"    vx::Matrix4::Decompose(vx::Vector3 *,vx::Vector3 *,vx::Vector3 *,vx::math::RotationOrder) const") },
	{ name = "Rotate count", call = function() return m:Rotate() end, message = prototypes("Matrix4_Rotate",
		"    vx::Matrix4::Rotate(vx::Vector3 *,vx::Vector3 const *,uint) const",
		"    vx::Matrix4::Rotate(vx::Vector3 *,vx::Vector3 const *) const") },
	{ name = "LookAt count", call = function() return m:LookAt() end, message = prototypes("Matrix4_LookAt",
		"    vx::Matrix4::LookAt(vx::Vector3 const &,vx::Vector3 const *) const",
		"    vx::Matrix4::LookAt(vx::Vector3 const &) const") },
	{ name = "RotationMatrix count", call = function() return M.RotationMatrix() end, message = prototypes("Matrix4_RotationMatrix",
		"    vx::Matrix4::RotationMatrix(vx::Vector3 const &,vx::math::RotationOrder)",
		"    vx::Matrix4::RotationMatrix(vx::Vector3 const &)") },
	{ name = "TransformationMatrix count", call = function() return M.TransformationMatrix(V()) end,
		message = prototypes("Matrix4_TransformationMatrix",
			"    vx::Matrix4::TransformationMatrix(vx::Vector3 const &,vx::Vector3 const &,vx::Vector3 const &)",
			"    vx::Matrix4::TransformationMatrix(vx::Vector3 const &,vx::Vector3 const &)",
			"    vx::Matrix4::TransformationMatrix(vx::Vector3 const &,vx::Matrix3 const &,vx::Vector3 const &)",
			"    vx::Matrix4::TransformationMatrix(vx::Vector3 const &,vx::Matrix3 const &)") },
	{ name = "Lerp count", call = function() return M.LerpAsOrthonormalBase(m, m) end,
		message = prototypes("Matrix4_LerpAsOrthonormalBase",
			"    vx::Matrix4::LerpAsOrthonormalBase(vx::Matrix4 const &,vx::Matrix4 const &,float,bool)",
			"    vx::Matrix4::LerpAsOrthonormalBase(vx::Matrix4 const &,vx::Matrix4 const &,float)") },
}, function(case) check.raises_exactly(case.message, case.call) end)

-- The identity: the engine's own object, never changed by a script
check.equal(elements(M.Identity), identity)
check.equal(elements(vx.Matrix4_Identity), identity)
check.equal(M.Identity == vx.Matrix4_Identity, true)
check.raises_exactly("This variable is immutable", function() M.Identity = M() end)
check.raises_exactly("This variable is immutable", function() vx.Matrix4_Identity = M() end)
local constant = M.Identity
check.cases({
	function() constant:Set(counting) end,
	function() constant:SetRow(0, V(5, 5, 5)) end,
	function() constant:SetColumn(0, { 5, 5, 5 }) end,
	function() constant:SetTranslation(V(5, 5, 5)) end,
	function() constant:SetScale(V(5, 5, 5)) end,
}, function(write) check.raises_exactly("This variable is immutable", write) end)
check.equal(elements(constant * 2), { 2, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0 }, "reading members work on the identity")
check.equal(elements(M.Identity), identity, "the identity is unchanged")

-- Results are new objects: changing one leaves the source alone
local source = M(counting)
local copy = source:InversedFast()
copy:Set(identity)
check.equal(elements(source), counting)
print("Matrix4 binds its members")
