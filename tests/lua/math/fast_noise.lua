-- The Lua class FastNoise: construction and seed, the setters, every sampler's forms, the
-- constants, and the errors each member refuses wrong arguments with.
local check = require("support.assertions")
local N = vx.FastNoise

-- Seeds and construction
check.cases({
	{ "default", function() return N() end, 1337 },
	{ "given", function() return N(42) end, 42 },
	{ "truncated", function() return N(7.9) end, 7 },
	{ "negative truncated toward zero", function() return N(-7.9) end, -7 },
	{ "numeric text", function() return N("12") end, 12 },
}, function(case) check.equal(case[2]():GetSeed(), case[3], case[1]) end)
local n = N()
n:SetSeed(99)
check.equal(n:GetSeed(), 99)

local new_prototypes = "Wrong arguments for overloaded function 'new_FastNoise'\n  Possible C/C++ prototypes are:\n" ..
	"    FastNoise::FastNoise(int)\n    FastNoise::FastNoise()\n"
check.raises_exactly(new_prototypes, function() return N(1, 2) end)
check.raises_exactly("Error in FastNoise::FastNoise (arg 1), expected 'int' got 'string'", function() return N("x") end)

-- Constants, in the class and in the module
local constants = {
	Value = 0, ValueFractal = 1, Gradient = 2, GradientFractal = 3, Simplex = 4, SimplexFractal = 5, Cellular = 6,
	WhiteNoise = 7, InterpLinear = 0, InterpHermite = 1, InterpQuintic = 2, FBM = 0, Billow = 1, RigidMulti = 2,
	Euclidean = 0, Manhattan = 1, Natural = 2, CellValue = 0, NoiseLookup = 1, Distance = 2, Distance2 = 3,
	Distance2Add = 4, Distance2Sub = 5, Distance2Mul = 6, Distance2Div = 7,
}
for name, value in pairs(constants) do
	check.equal(N[name], value, name)
	check.equal(vx["FastNoise_" .. name], value, "FastNoise_" .. name)
end

-- Two generators with the same seed and settings agree; another seed does not
local function configured(seed)
	local g = N(seed)
	g:SetFrequency(0.05)
	g:SetInterp(N.InterpHermite)
	g:SetFractalOctaves(4)
	g:SetFractalLacunarity(2.5)
	g:SetFractalGain(0.4)
	g:SetFractalType(N.Billow)
	g:SetCellularDistanceFunction(N.Manhattan)
	g:SetCellularReturnType(N.Distance2Add)
	return g
end
local a, b, c = configured(5), configured(5), configured(6)
local samplers = { "GetNoise", "GetValue", "GetValueFractal", "GetGradient", "GetGradientFractal", "GetSimplex",
	"GetSimplexFractal", "GetCellular", "GetWhiteNoise", "GetWhiteNoiseInt" }
for _, name in ipairs(samplers) do
	local differ = 0
	for i = 1, 20 do
		local x, y, z = i * 1.7, i * -2.3, i * 0.9
		check.equal(a[name](a, x, y), b[name](b, x, y), name .. " 2D")
		check.equal(a[name](a, x, y, z), b[name](b, x, y, z), name .. " 3D")
		local v = a[name](a, x, y, z)
		check.equal(type(v), "number", name)
		if v ~= c[name](c, x, y, z) then differ = differ + 1 end
	end
	check.equal(differ > 15, true, name .. " depends on the seed")
end
-- Bounded samplers stay within [-1, 1]
local bounded = { "GetValue", "GetValueFractal", "GetGradient", "GetGradientFractal", "GetSimplex",
	"GetSimplexFractal", "GetWhiteNoise", "GetWhiteNoiseInt" }
local g = N(3)
for _, name in ipairs(bounded) do
	for i = 1, 200 do
		local v = g[name](g, i * 3.1, i * 7.3, i * -1.9)
		check.equal(v >= -1 and v <= 1, true, name .. " in range")
	end
end

-- The noise type picks the sampler GetNoise answers with
local p = N(17)
p:SetFrequency(0.3)
for _, case in ipairs({
	{ N.Value, "GetValue" }, { N.ValueFractal, "GetValueFractal" }, { N.Gradient, "GetGradient" },
	{ N.GradientFractal, "GetGradientFractal" }, { N.Simplex, "GetSimplex" },
	{ N.SimplexFractal, "GetSimplexFractal" }, { N.Cellular, "GetCellular" },
}) do
	p:SetNoiseType(case[1])
	check.equal(p:GetNoise(1.5, 2.5), p[case[2]](p, 1.5, 2.5), case[2])
	check.equal(p:GetNoise(1.5, 2.5, -4), p[case[2]](p, 1.5, 2.5, -4), case[2] .. " 3D")
end
p:SetNoiseType(N.WhiteNoise)
check.equal(p:GetNoise(10, 20), p:GetWhiteNoise(3, 6), "white noise of the point times the frequency")
p:SetNoiseType(N.Simplex)

-- Forms: the number of coordinates picks the sampler's form
check.equal(p:GetSimplex(1, 2, 3, 4), p:GetSimplex(1, 2, 3, 4))
check.equal(p:GetWhiteNoiseInt(1.9, 2.9), p:GetWhiteNoiseInt(1, 2), "int coordinates are truncated")
check.equal(p:GetWhiteNoiseInt(-1.9, 2, 3, 4), p:GetWhiteNoiseInt(-1, 2, 3, 4))
check.equal(p:GetWhiteNoise(1, 2, 3, 4) ~= p:GetWhiteNoise(1, 2, 3), true)
-- Octaves: a negative count is refused, a fraction truncated
local o1, o2 = N(8), N(8)
o1:SetFractalOctaves(2.7)
o2:SetFractalOctaves(2)
check.equal(o1:GetValueFractal(0.3, 40), o2:GetValueFractal(0.3, 40))

local function prototypes(name, forms)
	local text = "Wrong arguments for overloaded function 'FastNoise_" .. name .. "'\n  Possible C/C++ prototypes are:\n"
	for _, form in ipairs(forms) do text = text .. "    FastNoise::" .. name .. "(" .. form .. ")\n" end
	return text
end
local two_three = { "float,float,float", "float,float" }
local with_four = { "float,float,float", "float,float", "float,float,float,float" }
check.cases({
	{ name = "GetNoise 1", call = function() return p:GetNoise(1) end, message = prototypes("GetNoise", two_three) },
	{ name = "GetValue 4", call = function() return p:GetValue(1, 2, 3, 4) end,
		message = prototypes("GetValue", two_three) },
	{ name = "GetCellular none", call = function() return p:GetCellular() end,
		message = prototypes("GetCellular", two_three) },
	{ name = "GetSimplex 5", call = function() return p:GetSimplex(1, 2, 3, 4, 5) end,
		message = prototypes("GetSimplex", with_four) },
	{ name = "GetWhiteNoise 1", call = function() return p:GetWhiteNoise(1) end,
		message = prototypes("GetWhiteNoise", with_four) },
	{ name = "GetWhiteNoiseInt 5", call = function() return p:GetWhiteNoiseInt(1, 2, 3, 4, 5) end,
		message = prototypes("GetWhiteNoiseInt", { "int,int,int", "int,int", "int,int,int,int" }) },
	{ name = "setter count", call = function() return p:SetSeed() end,
		message = "Error in FastNoise::SetSeed expected 2..2 args, got 1" },
	{ name = "GetSeed count", call = function() return p:GetSeed(1) end,
		message = "Error in FastNoise::GetSeed expected 1..1 args, got 2" },
	{ name = "float type", call = function() return p:SetFrequency("x") end,
		message = "Error in FastNoise::SetFrequency (arg 2), expected 'float' got 'string'" },
	{ name = "coordinate type", call = function() return p:GetCellular(1, {}) end,
		message = "Error in FastNoise::GetCellular (arg 3), expected 'float' got 'table'" },
	{ name = "int coordinate type", call = function() return p:GetWhiteNoiseInt(1, true) end,
		message = "Error in FastNoise::GetWhiteNoiseInt (arg 3), expected 'int' got 'boolean'" },
	{ name = "seed type", call = function() return p:SetSeed(nil) end,
		message = "Error in FastNoise::SetSeed (arg 2), expected 'int' got 'nil'" },
	{ name = "octaves type", call = function() return p:SetFractalOctaves(true) end,
		message = "Error in FastNoise::SetFractalOctaves (arg 2), expected 'unsigned int' got 'boolean'" },
	{ name = "negative octaves", call = function() return p:SetFractalOctaves(-1) end,
		message = "number must not be negative" },
	{ name = "enumeration type", call = function() return p:SetNoiseType("x") end,
		message = "Error in FastNoise::SetNoiseType (arg 2), expected 'FastNoise::NoiseType' got 'string'" },
	{ name = "interp type", call = function() return p:SetInterp({}) end,
		message = "Error in FastNoise::SetInterp (arg 2), expected 'FastNoise::Interp' got 'table'" },
	{ name = "fractal type", call = function() return p:SetFractalType({}) end,
		message = "Error in FastNoise::SetFractalType (arg 2), expected 'FastNoise::FractalType' got 'table'" },
	{ name = "distance type", call = function() return p:SetCellularDistanceFunction({}) end,
		message = "Error in FastNoise::SetCellularDistanceFunction (arg 2), expected 'FastNoise::CellularDistanceFunction' got 'table'" },
	{ name = "return type", call = function() return p:SetCellularReturnType({}) end,
		message = "Error in FastNoise::SetCellularReturnType (arg 2), expected 'FastNoise::CellularReturnType' got 'table'" },
	{ name = "nil object", call = function() return p.GetNoise(nil, 1, 2) end,
		message = "Error in FastNoise::GetNoise (arg 1), expected 'FastNoise *' got 'nil'" },
	{ name = "nil object of GetSeed", call = function() return p.GetSeed(nil) end,
		message = "Error in FastNoise::GetSeed (arg 1), expected 'FastNoise const *' got 'nil'" },
	{ name = "another class", call = function() return p.SetSeed(vx.Vector3(), 1) end,
		message = "Error in FastNoise_SetSeed (arg 1), expected 'FastNoise *' got 'vx::Vector3 *'" },
	{ name = "another class sampling", call = function() return p.GetValue(vx.Vector3(), 1, 2) end,
		message = "Error in FastNoise_GetValue (arg 1), expected 'FastNoise *' got 'vx::Vector3 *'" },
}, function(case) check.raises_exactly(case.message, case.call) end)

-- Enumeration values beyond the constants pass unchecked
p:SetNoiseType(99)
check.equal(p:GetNoise(1, 2), 0)
p:SetInterp(-5)
p:SetCellularReturnType(2 ^ 40)
check.equal(type(p:GetValue(1.5, 2.5)), "number")
print("FastNoise binds its members")
