-- The Lua class Matrix3: the constructor forms, operators, accessors, builders and Euler angles,
-- the constant Identity, and the errors each refuses wrong arguments with.
local check = require("support.assertions")
local M, V3, V2 = vx.Matrix3, vx.Vector3, vx.Vector2
local half_pi = math.pi / 2

local function xyz(v) return { x = v.x, y = v.y, z = v.z } end
local function same(v, x, y, z, what) check.equal(xyz(v), { x = x, y = y, z = z }, what) end
local function near(v, x, y, z, what) check.near(v, { x = x, y = y, z = z }, what) end
-- The nine elements e0..e8 in storage order, read through the columns.
local function elements(m)
	local list = {}
	for c = 0, 2 do
		local v = m:GetColumn(c)
		list[#list + 1], list[#list + 2], list[#list + 3] = v.x, v.y, v.z
	end
	return list
end
local function same_elements(m, expected, what)
	local actual = elements(m)
	for i = 1, 9 do
		if actual[i] ~= expected[i] then
			error((what or "matrix") .. ": e" .. (i - 1) .. " is " .. actual[i] .. ", expected " .. expected[i], 2)
		end
	end
end
local function near_matrix(a, b, what)
	local x, y = elements(a), elements(b)
	for i = 1, 9 do
		check.near(x[i], y[i], (what or "matrix") .. " e" .. (i - 1), 1e-5)
	end
end
local identity = { 1, 0, 0, 0, 1, 0, 0, 0, 1 }

-- Constructors: values 1 to 3 are row 0 (e0, e3, e6), 4 to 6 row 1, 7 to 9 row 2
local m = M(1, 2, 3, 4, 5, 6, 7, 8, 9)
same(m:GetX(), 1, 2, 3)
same(m:GetRow(0), 1, 2, 3)
same(m:GetColumn(0), 1, 4, 7)
same(m:GetZ(), 7, 8, 9)
check.equal(m:Det(), 0)
check.cases({
	{ "none", function() return M() end, identity },
	{ "one number", function() return M(2) end, { 2, 0, 0, 0, 1, 0, 0, 0, 1 } },
	{ "numeric text", function() return M("2") end, { 2, 0, 0, 0, 1, 0, 0, 0, 1 } },
	{ "two numbers", function() return M(1, 2) end, { 1, 0, 0, 2, 1, 0, 0, 0, 1 } },
	{ "three numbers", function() return M(1, 2, "3") end, { 1, 0, 0, 2, 1, 0, 3, 0, 1 } },
	{ "four numbers", function() return M(1, 2, 3, 4) end, { 1, 4, 0, 2, 1, 0, 3, 0, 1 } },
	{ "eight numbers", function() return M(1, 2, 3, 4, 5, 6, 7, 8) end, { 1, 4, 7, 2, 5, 8, 3, 6, 1 } },
	{ "copy", function() return M(m) end, { 1, 4, 7, 2, 5, 8, 3, 6, 9 } },
	{ "table of nine", function() return M({ 1, 2, 3, 4, 5, 6, 7, 8, 9 }) end, { 1, 4, 7, 2, 5, 8, 3, 6, 9 } },
	{ "short table", function() return M({ 1, 2, 3 }) end, identity },
	{ "rows", function() return M(V3(1, 2, 3), { 4, 5, 6 }, { 7, 8, 9 }) end, { 1, 4, 7, 2, 5, 8, 3, 6, 9 } },
}, function(case) same_elements(case[2](), case[3], case[1]) end)
local copy = M(m)
copy:SetX({ 0, 0, 0 })
same(m:GetX(), 1, 2, 3, "a copy does not share its source")

local new_prototypes = "Wrong arguments for overloaded function 'new_Matrix3'\n  Possible C/C++ prototypes are:\n"
for n = 9, 0, -1 do
	new_prototypes = new_prototypes .. "    vx::Matrix3::Matrix3(" .. string.rep("float", n, ",") .. ")\n"
end
new_prototypes = new_prototypes ..
	"    vx::Matrix3::Matrix3(vx::Matrix4 const &)\n" ..
	"    vx::Matrix3::Matrix3(vx::Vector3 const &,vx::Vector3 const &,vx::Vector3 const &)\n" ..
	"    vx::Matrix3::Matrix3(vx::array< float > const &)\n" ..
	"    vx::Matrix3::Matrix3(vx::Matrix3 const &)\n"
check.cases({
	{ name = "ten", call = function() return M(1, 2, 3, 4, 5, 6, 7, 8, 9, 10) end, message = new_prototypes },
	{ name = "text among numbers", call = function() return M(1, "x") end,
		message = "Error in vx::Matrix3::Matrix3 (arg 2), expected 'float' got 'string'" },
	{ name = "not a table", call = function() return M(true) end, message = "Expected a table of float, got boolean" },
	{ name = "nil", call = function() return M(nil) end, message = "Expected a table of float, got nil" },
	{ name = "rows with a number", call = function() return M(1, {}, 3) end,
		message = "Error in new_Matrix3 (arg 1), expected 'vx::Vector3 const &' got 'number'" },
	{ name = "short row", call = function() return M({ 1, 2, 3 }, { 1 }, { 1, 2, 3 }) end,
		message = "Error in new_Matrix3 (arg 2), expected 'vx::Vector3 const &' got 'table'" },
}, function(case) check.raises_exactly(case.message, case.call) end)

-- Operators
local a, b = M(1, 2, 3, 4, 5, 6, 7, 8, 10), M(2, 0, 0, 0, 3, 0, 0, 0, 4)
same_elements(a + b, { 3, 4, 7, 2, 8, 8, 3, 6, 14 }, "sum")
same_elements(a - b, { -1, 4, 7, 2, 2, 8, 3, 6, 6 }, "difference")
same_elements(a * 2, { 2, 8, 14, 4, 10, 16, 6, 12, 20 }, "times a number")
same_elements(a / 2, { 0.5, 2, 3.5, 1, 2.5, 4, 1.5, 3, 5 }, "divided by a number")
same_elements(a:__mul("2"), { 2, 8, 14, 4, 10, 16, 6, 12, 20 }, "numeric text")
same_elements(a * b, { 2, 12, 28, 4, 15, 32, 6, 18, 40 }, "matrix product applies b first")
same_elements(b * a, { 2, 8, 14, 6, 15, 24, 12, 24, 40 }, "and the other way round")
same(a * V3(1, 0, 0), 1, 2, 3)
same(a * { 0, 1, 0 }, 4, 5, 6)
near(M.RotationMatrixZAxis(half_pi) * { 1, 0, 0 }, 0, 1, 0)
near_matrix(M.RotationMatrixXAxis(0.7) * M.RotationMatrixXAxis(-0.7), M(), "a rotation and its reverse")
check.equal(a == M(a), true)
check.equal(a == b, false)
check.equal(a == 1, false)
check.equal(a == {}, false)
local infinite = M(1, 0, 0, 0, 1, 0, 0, 0, 1) / 0
check.equal(elements(infinite)[1], math.huge)
check.equal(elements(infinite)[2] ~= elements(infinite)[2], true, "0 / 0 is NaN")

-- A vector times a matrix: the matrix transforms the vector
same(V3(1, 2, 3) * M(), 1, 2, 3)
same(V3(0, 0, 1) * a, 7, 8, 10)
same(V3(1, 2, 3) * b, 2, 6, 12)
near(V3(1, 0, 0) * M.RotationMatrixZAxis(half_pi), 0, 1, 0)
same(V3(1, 2, 3):__mul(M.Identity), 1, 2, 3)

local mul_prototypes = "Wrong arguments for overloaded function 'Matrix3___mul'\n  Possible C/C++ prototypes are:\n" ..
	"    vx::Matrix3::operator *(vx::Vector3 const &) const\n" ..
	"    vx::Matrix3::operator *(vx::Matrix3 const &) const\n" ..
	"    vx::Matrix3::operator *(float const) const\n"
check.cases({
	{ name = "number on the left", call = function() return 2 * a end,
		message = "Error in vx::Matrix3::operator * (arg 1), expected 'vx::Matrix3 const *' got 'number'" },
	{ name = "short table", call = function() return a * { 1, 2 } end,
		message = "Error in Matrix3___mul (arg 2), expected 'vx::Vector3 const &' got 'table'" },
	{ name = "boolean", call = function() return a * true end,
		message = "Error in vx::Matrix3::operator * (arg 2), expected 'float const' got 'boolean'" },
	{ name = "another class", call = function() return a * V2() end,
		message = "Error in vx::Matrix3::operator * (arg 2), expected 'float const' got 'vx::Vector2 *|vx::tVector2< float > *'" },
	{ name = "mul count", call = function() return a:__mul() end, message = mul_prototypes },
	{ name = "add number", call = function() return a + 1 end,
		message = "Error in vx::Matrix3::operator + (arg 2), expected 'vx::Matrix3 const &' got 'number'" },
	{ name = "sub other class", call = function() return a - V3() end,
		message = "Error in Matrix3___sub (arg 2), expected 'vx::Matrix3 *' got 'vx::Vector3 *'" },
	{ name = "div matrix", call = function() return a / b end,
		message = "Error in vx::Matrix3::operator / (arg 2), expected 'float const' got 'vx::Matrix3 *'" },
	{ name = "div count", call = function() return a:__div() end,
		message = "Error in vx::Matrix3::operator / expected 2..2 args, got 1" },
	{ name = "eq count", call = function() return a:__eq(a, a) end,
		message = "Error in vx::Matrix3::operator == expected 2..2 args, got 3" },
	{ name = "vector times a number on the right", call = function() return V3() * M.Identity * "x" end,
		message = "Error in vx::Vector3::operator * (arg 2), expected 'float const' got 'string'" },
}, function(case) check.raises_exactly(case.message, case.call) end)
check.raises("attempt to perform arithmetic", function() return -a end)

-- Accessors
check.cases({
	{ "SetX", function(w) w:SetX({ 1, 2, 3 }) end, { 1, 0, 0, 2, 1, 0, 3, 0, 1 } },
	{ "SetY", function(w) w:SetY(V3(1, 2, 3)) end, { 1, 1, 0, 0, 2, 0, 0, 3, 1 } },
	{ "SetZ", function(w) w:SetZ({ 1, 2, 3 }) end, { 1, 0, 1, 0, 1, 2, 0, 0, 3 } },
	{ "SetRow", function(w) w:SetRow(1, { 4, 5, 6 }) end, { 1, 4, 0, 0, 5, 0, 0, 6, 1 } },
	{ "SetRow truncated index", function(w) w:SetRow(2.9, { 4, 5, 6 }) end, { 1, 0, 4, 0, 1, 5, 0, 0, 6 } },
	{ "SetColumn", function(w) w:SetColumn(1, { 4, 5, 6 }) end, { 1, 0, 0, 4, 5, 6, 0, 0, 1 } },
	{ "SetTranslation", function(w) w:SetTranslation({ 1, 2, 3 }) end, { 1, 0, 1, 0, 1, 2, 0, 0, 3 } },
	{ "SetScale", function(w) w:SetScale({ 2, 3, 4 }) end, { 2, 0, 0, 0, 3, 0, 0, 0, 4 } },
	{ "Set nine", function(w) w:Set(1, 2, 3, 4, 5, 6, 7, 8, 9) end, { 1, 4, 7, 2, 5, 8, 3, 6, 9 } },
	{ "Set rows", function(w) w:Set({ 1, 2, 3 }, V3(4, 5, 6), { 7, 8, 9 }) end, { 1, 4, 7, 2, 5, 8, 3, 6, 9 } },
	{ "Set table", function(w) w:Set({ 1, 2, 3, 4, 5, 6, 7, 8, 9 }) end, { 1, 4, 7, 2, 5, 8, 3, 6, 9 } },
	{ "Set short table", function(w) w:Set({ 1, 2, 3 }) end, identity },
}, function(case)
	local w = M()
	check.equal(select("#", case[2](w)), 0, "returns nothing")
	same_elements(w, case[3], case[1])
end)
local t = M()
t:SetTranslation({ 1, 2, 3 })
same(t:GetZ(), 1, 2, 3)
same(t:GetTranslation(), 1, 2, 3)
same(a:GetY(), 4, 5, 6)
same(a:GetRow(1.7), 4, 5, 6)
same(a:GetColumn(2), 3, 6, 10)
same(M(3, 0, 0, 0, 0, 4, 0, 0, 0):GetScale(), 3, 4, 0)
check.equal(b:Det(), 24)

-- Algebra
local out = M(5)
check.equal(M(1, 2, 3, 4, 5, 6, 7, 8, 9):Inverse(out), false, "no inverse")
check.equal(M():Inverse(out), true)
same_elements(out, identity, "the inverse of the identity")
check.equal(b:Inverse(out), true)
same_elements(out, { 0.5, 0, 0, 0, 0.3333333432674408, 0, 0, 0, 0.25 }, "a scale's inverse")
check.equal(xyz(m:Transposed():GetX()), xyz(m:GetColumn(0)))
check.equal(m:Transposed():Transposed() == m, true)
near_matrix(M(3, 4, 0, 0, 0, 0, 0, 0, 0):Normalized(), M(0.6, 0.8, 0, 0, 0, 0, 0, 0, 0), "rows of length 1, a zero row stays")
near_matrix(M(2, 0, 0, 1, 3, 0, 0, 0, 1):Orthonormalized(), M(), "orthonormalised")

-- Builders
same_elements(M.VectorMatrix({ 1, 2, 3 }), { 1, 2, 3, 0, 0, 0, 0, 0, 0 }, "VectorMatrix")
same(M.CrossProductMatrix({ 0, 0, 1 }) * { 1, 0, 0 }, 0, -1, 0)
same_elements(M.ScaleMatrix(V2(2, 3)), { 2, 0, 0, 0, 3, 0, 0, 0, 1 }, "ScaleMatrix of a Vector2")
same_elements(M.ScaleMatrix({ 2, 3, 4 }), { 2, 0, 0, 0, 3, 0, 0, 0, 4 }, "ScaleMatrix of a vec3")
same(M.TranslationMatrix(V2(3, 4)):GetTranslation(), 3, 4, 1)
check.equal(M.TranslationMatrix({ 3, 4, 5 }) == M.TranslationMatrix(V2(3, 4)), true, "the z is not used")
local turn = M.RotationMatrix2D(half_pi, V2(1, 1))
local p = V2(2, 1) * turn
check.near(p, { x = 1, y = 2 }, "turned about the pivot")
near_matrix(M.RotationMatrixYAxis(half_pi), M(0, 0, -1, 0, 1, 0, 1, 0, 0), "RotationMatrixYAxis")
check.equal(M.LookAt({ 0, 0, 0 }) == M.Identity, true)
check.equal(M.LookAt({ 0, 0, 1 }) == M.Identity, true)
same(M.LookAt({ 0, 1, 0 }):GetX(), -1, 0, 0)
near_matrix(M.LookAt({ 0, 0, 5 }, { 0, 2, 0 }), M(), "front and up")
check.equal(vx.Matrix3_LookAt({ 0, 0, 1 }) == M.Identity, true, "also a module function")

-- Euler angles
local x, y, z = 0.3, -0.2, 0.9
check.equal(M.FromEuler() == M.Identity, true)
check.equal(M.FromEuler(x, y, z) == M.FromEuler(x, y, z, 4), true)
check.equal(M.FromEuler(x, y, z) == M.FromEuler({ x, y, z }), true)
check.equal(M.FromEuler(x, y, z, 5) == M.FromEuler(V3(x, y, z), 5), true)
check.equal(M.FromEuler(0.5) == M.RotationMatrixXAxis(0.5), true)
check.equal(M.FromEuler(x, y) == M.FromEuler(x, y, 0), true)
near_matrix(M.FromEuler(x, y, z), M.RotationMatrixYAxis(y) * M.RotationMatrixXAxis(x) * M.RotationMatrixZAxis(z), "YXZ")
check.equal(M.FromEuler(x, y, z, 99) == M.Identity, true, "an unknown order gives the identity")
for order = 0, 5 do
	near(M.FromEuler(x, y, z, order):ToEuler(order), x, y, z, "order " .. order)
end
local r = M.FromEuler(x, y, z)
check.equal(xyz(r:ToEuler()), xyz(r:ToEuler(4)))

-- Errors of the members
local function prototypes(symbol, list)
	return "Wrong arguments for overloaded function '" .. symbol .. "'\n  Possible C/C++ prototypes are:\n    " ..
		table.concat(list, "\n    ") .. "\n"
end
check.cases({
	{ name = "Set count", call = function() return m:Set() end, message = prototypes("Matrix3_Set", {
		"vx::Matrix3::Set(float,float,float,float,float,float,float,float,float)",
		"vx::Matrix3::Set(vx::Vector3 const &,vx::Vector3 const &,vx::Vector3 const &)",
		"vx::Matrix3::Set(vx::array< float > const &)" }) },
	{ name = "Set number", call = function() return m:Set(5) end, message = "Expected a table of float, got number" },
	{ name = "Set text", call = function() return m:Set(1, 2, 3, 4, 5, 6, 7, 8, "x") end,
		message = "Error in vx::Matrix3::Set (arg 10), expected 'float' got 'string'" },
	{ name = "ToEuler count", call = function() return m:ToEuler(1, 2) end, message = prototypes("Matrix3_ToEuler", {
		"vx::Matrix3::ToEuler(vx::math::RotationOrder) const", "vx::Matrix3::ToEuler() const" }) },
	{ name = "ToEuler order text", call = function() return m:ToEuler("x") end,
		message = "Error in vx::Matrix3::ToEuler (arg 2), expected 'vx::math::RotationOrder' got 'string'" },
	{ name = "FromEuler count", call = function() return M.FromEuler(1, 2, 3, 4, 5) end, message = prototypes("Matrix3_FromEuler", {
		"vx::Matrix3::FromEuler(float,float,float,vx::math::RotationOrder)", "vx::Matrix3::FromEuler(float,float,float)",
		"vx::Matrix3::FromEuler(float,float)", "vx::Matrix3::FromEuler(float)", "vx::Matrix3::FromEuler()",
		"vx::Matrix3::FromEuler(vx::Vector3 const &,vx::math::RotationOrder)", "vx::Matrix3::FromEuler(vx::Vector3 const &)" }) },
	{ name = "FromEuler short table", call = function() return M.FromEuler({ 1 }) end,
		message = "Error in Matrix3_FromEuler (arg 1), expected 'vx::Vector3 const &' got 'table'" },
	{ name = "FromEuler text pair", call = function() return M.FromEuler("x", 1) end,
		message = "Error in vx::Matrix3::FromEuler (arg 1), expected 'float' got 'string'" },
	{ name = "LookAt count", call = function() return M.LookAt() end, message = prototypes("Matrix3_LookAt", {
		"vx::Matrix3::LookAt(vx::Vector3 const &,vx::Vector3 const *)", "vx::Matrix3::LookAt(vx::Vector3 const &)" }) },
	{ name = "LookAt up", call = function() return M.LookAt({ 0, 1, 0 }, 5) end,
		message = "Error in Matrix3_LookAt (arg 2), expected 'vx::Vector3 const *' got 'number'" },
	{ name = "TranslationMatrix count", call = function() return M.TranslationMatrix() end,
		message = prototypes("Matrix3_TranslationMatrix", {
			"vx::Matrix3::TranslationMatrix(vx::Vector2 const &)", "vx::Matrix3::TranslationMatrix(vx::Vector3 const &)" }) },
	{ name = "ScaleMatrix count", call = function() return M.ScaleMatrix(1, 2) end,
		message = prototypes("Matrix3_ScaleMatrix", {
			"vx::Matrix3::ScaleMatrix(vx::Vector2 const &)", "vx::Matrix3::ScaleMatrix(vx::Vector3 const &)" }) },
	{ name = "ScaleMatrix number", call = function() return M.ScaleMatrix(1) end,
		message = "Error in Matrix3_ScaleMatrix (arg 1), expected 'vx::Vector3 const &' got 'number'" },
	{ name = "RotationMatrix2D table pivot", call = function() return M.RotationMatrix2D(1, { 1, 2 }) end,
		message = "Error in vx::Matrix3::RotationMatrix2D (arg 2), expected 'vx::Vector2 const &' got 'table'" },
	{ name = "RotationMatrix2D other pivot", call = function() return M.RotationMatrix2D(1, V3()) end,
		message = "Error in Matrix3_RotationMatrix2D (arg 2), expected 'vx::Vector2 *|vx::tVector2< float > *' got 'vx::Vector3 *'" },
	{ name = "RotationMatrix2D count", call = function() return M.RotationMatrix2D(1) end,
		message = "Error in vx::Matrix3::RotationMatrix2D expected 2..2 args, got 1" },
	{ name = "RotationMatrixXAxis text", call = function() return M.RotationMatrixXAxis("x") end,
		message = "Error in vx::Matrix3::RotationMatrixXAxis (arg 1), expected 'float' got 'string'" },
	{ name = "VectorMatrix count", call = function() return M.VectorMatrix() end,
		message = "Error in vx::Matrix3::VectorMatrix expected 1..1 args, got 0" },
	{ name = "GetRow negative", call = function() return m:GetRow(-1) end, message = "number must not be negative" },
	{ name = "GetRow NaN", call = function() return m:GetRow(0 / 0) end, message = "number must not be negative" },
	{ name = "GetRow past the matrix", call = function() return m:GetRow(3) end, message = "index 3 out of range 0..2" },
	{ name = "SetColumn past the matrix", call = function() return m:SetColumn(2 ^ 32 + 1, {}) end,
		message = "Error in Matrix3_SetColumn (arg 3), expected 'vx::Vector3 const &' got 'table'" },
	{ name = "GetColumn huge", call = function() return m:GetColumn(2 ^ 40) end, message = "index 4294967295 out of range 0..2" },
	{ name = "GetRow text", call = function() return m:GetRow("x") end,
		message = "Error in vx::Matrix3::GetRow (arg 2), expected 'uint' got 'string'" },
	{ name = "GetRow count", call = function() return m:GetRow() end,
		message = "Error in vx::Matrix3::GetRow expected 2..2 args, got 1" },
	{ name = "SetRow count", call = function() return m:SetRow(1) end,
		message = "Error in vx::Matrix3::SetRow expected 3..3 args, got 2" },
	{ name = "SetX object nil", call = function() return m.SetX(nil, {}) end,
		message = "Error in vx::Matrix3::SetX (arg 1), expected 'vx::Matrix3 *' got 'nil'" },
	{ name = "SetX short table", call = function() return m:SetX({ 1, 2 }) end,
		message = "Error in Matrix3_SetX (arg 2), expected 'vx::Vector3 const &' got 'table'" },
	{ name = "Det object nil", call = function() return m.Det(nil) end,
		message = "Error in vx::Matrix3::Det (arg 1), expected 'vx::Matrix3 const *' got 'nil'" },
	{ name = "Det other class", call = function() return m.Det(V3()) end,
		message = "Error in Matrix3_Det (arg 1), expected 'vx::Matrix3 *' got 'vx::Vector3 *'" },
	{ name = "Inverse number", call = function() return m:Inverse(1) end,
		message = "Error in vx::Matrix3::Inverse (arg 2), expected 'vx::Matrix3 &' got 'number'" },
	{ name = "Identity count", call = function() return m:Transposed(1) end,
		message = "Error in vx::Matrix3::Transposed expected 1..1 args, got 2" },
}, function(case) check.raises_exactly(case.message, case.call) end)

-- The constant Identity: the engine's own object, never changed by a script
check.equal(M.Identity == M(), true)
check.equal(vx.Matrix3_Identity == M(), true)
check.raises_exactly("This variable is immutable", function() M.Identity = M() end)
check.raises_exactly("This variable is immutable", function() vx.Matrix3_Identity = M() end)
local constant = M.Identity
check.raises_exactly("This variable is immutable", function() constant:Set(1, 2, 3, 4, 5, 6, 7, 8, 9) end)
check.raises_exactly("This variable is immutable", function() constant:SetX({ 1, 2, 3 }) end)
check.raises_exactly("This variable is immutable", function() constant:SetRow(0, { 1, 2, 3 }) end)
check.raises_exactly("This variable is immutable", function() constant:SetScale({ 1, 2, 3 }) end)
check.equal(constant:Inverse(M()), true, "a reading member works on it")
check.equal(M.FromEuler(0, 0, 0, 99) == M(), true, "and it stays the identity")
print("Matrix3 binds its members")
