-- The math functions of the module: scalar functions, tolerances, rotation orders and fields of
-- view, projections and frusta, the frustum tests, line and sphere queries, the variables and
-- constants, and the errors each function refuses wrong arguments with.
local check = require("support.assertions")
local V2, V3, M4, B = vx.Vector2, vx.Vector3, vx.Matrix4, vx.MinMax

local function xyz(v) return { x = v.x, y = v.y, z = v.z } end

-- Scalar functions (ceiling and floor are the true ones)
check.cases({
	{ "Sqrt", { 16 }, 4 }, { "Pow", { 2, 10 }, 1024 }, { "Pow", { "2", "3" }, 8 },
	{ "Ceil", { 2 }, 2 }, { "Ceil", { 2.5 }, 3 }, { "Ceil", { -2.5 }, -2 }, { "Ceil", { -2 }, -2 },
	{ "Floor", { -2 }, -2 }, { "Floor", { -2.5 }, -3 }, { "Floor", { 2.5 }, 2 }, { "Floor", { 2 }, 2 },
	{ "Frac", { -1.25 }, -0.25 }, { "Frac", { 3 }, 0 }, { "Mod", { -2.25 }, -0.25 },
	{ "Quantize", { 7, 5 }, 5 }, { "Quantize", { -5, 5 }, -5 }, { "Quantize", { -4, 2 }, -4 },
	{ "Quantize", { -3, 2 }, -4 },
	{ "RangeAdjust", { 5, 0, 10, 0, 100 }, 50 }, { "RangeAdjust", { 20, 0, 10, 0, 100 }, 100 },
	{ "RangeAdjust", { -1, 0, 10, 0, 100 }, 0 },
	{ "Sin", { 0 }, 0 }, { "Cos", { 0 }, 1 }, { "Tan", { 0 }, 0 }, { "ATan", { 0 }, 0 },
	{ "ASin", { 1 }, vx.HalfPi }, { "ACos", { 1 }, 0 },
	{ "IsFinite", { 1 }, true }, { "IsFinite", { 1e39 }, false }, { "IsFinite", { 1 / 0 }, false },
	{ "IsFinite", { 0 / 0 }, false }, { "IsFinite", { 3.4e38 }, true },
	{ "EqualZero", { 1e-6 }, true }, { "EqualZero", { 2e-6 }, false }, { "EqualZero", { 0.05, 0.1 }, true },
	{ "EqualZero", { -0.1, 0.05 }, false },
	{ "TestEqual", { 1, 1 }, 1 }, { "TestEqual", { 1, 2 }, 0 }, { "TestEqual", { 1, 1.5, 1 }, 1 },
	{ "TestEqual", { 1, 1.5, 0.5 }, 0 },
	{ "ReverseRotationOrder", { vx.RotationOrderZXY }, 4 }, { "ReverseRotationOrder", { vx.RotationOrderYXZ }, 2 },
	{ "ReverseRotationOrder", { vx.RotationOrderZYX }, 5 }, { "ReverseRotationOrder", { vx.RotationOrderXYZ }, 0 },
	{ "ReverseRotationOrder", { vx.RotationOrderYZX }, 3 }, { "ReverseRotationOrder", { vx.RotationOrderXZY }, 1 },
	{ "ReverseRotationOrder", { 6 }, 4 }, { "ReverseRotationOrder", { 99 }, 4 },
	{ "ZoomFactorToFov", { 1 }, vx.HalfPi },
}, function(case)
	check.equal(vx[case[1]](unpack(case[2])), case[3], case[1] .. "(" .. table.concat(case[2], ", ") .. ")")
end)
check.equal(vx.ASin(2), vx.ASin(1))
check.equal(vx.ACos(0 / 0), vx.ACos(-1), "NaN is taken as -1")
check.equal(vx.Sqrt(-1) ~= vx.Sqrt(-1), true, "the square root of a negative number is NaN")
check.equal(vx.RangeAdjust(1, 0, 0, 0, 100), 100, "an empty source range maps to the upper bound")
check.equal(vx.FovToZoomFactor(0), vx.FovToZoomFactor(0.0017453294))
check.equal(vx.FovToZoomFactor(0 / 0), vx.FovToZoomFactor(0.0017453294))
check.near(vx.FovToZoomFactor(math.pi / 2), 1, "a right angle zooms by 1", 1e-6)
if vx.TestEqual(1, 2) then else error("TestEqual answers a number, which is true in a condition") end

-- Variables and constants
check.equal(vx.Pi, 3.1415927410125732)
check.equal(vx.HalfPi, 1.5707963705062866)
check.equal(vx.TwoPi, 6.2831854820251465)
for _, name in ipairs({ "Pi", "HalfPi", "TwoPi" }) do
	check.raises_exactly("This variable is immutable", function() vx[name] = 3 end)
end
check.equal({ vx.RotationOrderZYX, vx.RotationOrderYZX, vx.RotationOrderZXY, vx.RotationOrderXZY,
	vx.RotationOrderYXZ, vx.RotationOrderXYZ, vx.RotationOrderXY, vx.RotationOrder_Default },
	{ 0, 1, 2, 3, 4, 5, 6, 4 })
check.equal({ vx.AxisX, vx.AxisY, vx.AxisZ, vx.AxisNone, vx.Outside, vx.Inside, vx.Clipped }, { 0, 1, 2, 3, 0, 1, 2 })

-- Geometry: output parameters become further results
local u, v, w = vx.Barycentric({ 0, 0, 0 }, { 1, 0, 0 }, { 0, 1, 0 }, { 0, 0, 0 })
check.equal({ u, v, w }, { 1, 0, 0 })
u, v, w = vx.Barycentric(V3(0, 0, 0), { 2, 0, 0 }, { 0, 2, 0 }, { 0.5, 0.5, 0 })
check.near({ u, v, w }, { 0.5, 0.25, 0.25 }, "barycentric weights")
local t, point = vx.LineClosestPoint({ 0, 0, 0 }, { 1, 0, 0 }, { 3, 1, 0 })
check.equal(t, 3)
check.equal(xyz(point), { x = 3, y = 0, z = 0 })
t, point = vx.SegmentClosestPoint({ 0, 0, 0 }, { 1, 0, 0 }, { 3, 1, 0 })
check.equal(t, 1)
check.equal(xyz(point), { x = 1, y = 0, z = 0 })
t, point = vx.SegmentClosestPoint({ 0, 0, 0 }, { 2, 0, 0 }, V3(1, 5, 0))
check.equal({ t, point.x }, { 0.5, 1 })
local ok, s
ok, s, t = vx.LineClosestPointToLine({ 0, 0, 0 }, { 1, 0, 0 }, { 0, 1, 1 }, { 0, 1, 2 })
check.equal({ ok, s, t }, { true, 0, -1 })
ok = vx.LineClosestPointToLine({ 0, 0, 0 }, { 1, 0, 0 }, { 0, 1, 0 }, { 1, 1, 0 })
check.equal(ok, false, "parallel lines")
ok, t = vx.LineIntersectPlane({ 0, 5, 0 }, { 0, -1, 0 }, { 0, 1, 0 }, { 0, 1, 0 })
check.equal({ ok, t }, { true, 4 })
ok = vx.LineIntersectPlane({ 0, 5, 0 }, { 1, 0, 0 }, { 0, 1, 0 }, { 0, 0, 0 })
check.equal(ok, false, "a direction along the plane")
local t1, t2
ok, t1, t2 = vx.LineIntersectSphere({ -5, 0, 0 }, { 1, 0, 0 }, { 0, 0, 0 }, 1)
check.equal({ ok, t1, t2 }, { true, 4, 6 })
ok = vx.LineIntersectSphere({ -5, 3, 0 }, { 1, 0, 0 }, { 0, 0, 0 }, 1)
check.equal(ok, false, "a line that misses")

-- Projections, frusta and the frustum tests
local aspect = V2(2, 1)
local p = vx.ComputePerspectiveProjectionMatrix(1, 11, 3, aspect)
check.near({ p:GetColumn(0).x, p:GetColumn(1).y, p:GetColumn(2).z, p:GetColumn(2).w, p:GetColumn(3).z },
	{ 1.5, 3, 1.1, -1.1, 1 }, "perspective elements e0, e5, e10, e11, e14")
check.equal({ p:GetColumn(0).y, p:GetColumn(3).w, p:GetColumn(1).x }, { 0, 0, 0 }, "other elements are zero")
local o = vx.ComputeOrthographicProjectionMatrix(1, 5, 2, aspect)
check.equal({ o:GetColumn(0).x, o:GetColumn(1).y, o:GetColumn(2).z, o:GetColumn(2).w, o:GetColumn(3).w },
	{ 0.5, 1, 0.25, -0.25, 1 }, "orthographic elements e0, e5, e10, e11, e15")
local frustum = vx.MakePerspectiveFrustum(1, 100, math.pi / 2, V2(1, 1), M4.Identity)
local planes = vx.BuildFrustumPlanes(frustum)
check.cases({
	{ { 0, 0, 50 }, vx.Inside }, { { 0, 0, -5 }, vx.Outside }, { { 0, 0, 150 }, vx.Outside },
	{ { 60, 0, 50 }, vx.Outside }, { { 0, 0, 0.5 }, vx.Outside },
}, function(case) check.equal(vx.ClassifyPoint(planes, 1, case[1]), case[2]) end)
check.equal(vx.ClassifyPoint(planes, 1, { 0, 0, 0.5 }, 1), vx.Inside, "within the distance")
check.equal(vx.ClassifyPoint(planes, 0, { 0, 0, 50 }), vx.Outside, "no points")
check.equal(vx.ClassifyPoint(planes, 2 ^ 31, { 0, 0, 50 }), vx.Inside, "a count above 1 reads the one point")
check.equal(vx.ClassifySphere(planes, { 0, 0, 50 }, 1), vx.Inside)
check.equal(vx.ClassifySphere(planes, V3(0, 0, 100), 5), vx.Clipped)
check.equal(vx.ClassifySphere(planes, { 0, 0, -10 }, 5), vx.Outside)
check.equal(vx.ClassifyMinMax(planes, B({ -1, -1, 10 }, { 1, 1, 12 })), vx.Inside)
check.equal(vx.ClassifyMinMax(planes, B({ -1, -1, 90 }, { 1, 1, 110 })), vx.Clipped)
check.equal(vx.ClassifyMinMax(planes, B({ -1, -1, -12 }, { 1, 1, -10 })), vx.Outside)
local box = vx.MakeOrthographicFrustum(0, 10, 4, V2(1, 1), M4.TranslationMatrix({ 100, 0, 0 }))
local box_planes = vx.BuildFrustumPlanes(box)
check.equal(vx.ClassifyPoint(box_planes, 1, { 100, 1.5, 5 }), vx.Inside)
check.equal(vx.ClassifyPoint(box_planes, 1, { 100, 2.5, 5 }), vx.Outside)
check.equal(vx.ClassifyPoint(vx.BuildFrustumPlanes(vx.Frustum()), 1, { 0, 0, 0 }), vx.Inside,
	"an unset frustum gives zero planes")

-- Errors
local function overloads(name, list)
	return "Wrong arguments for overloaded function '" .. name .. "'\n  Possible C/C++ prototypes are:\n" ..
		"    " .. table.concat(list, "\n    ") .. "\n"
end
check.cases({
	{ "Pow count", function() return vx.Pow(1) end, "Error in vx::math::Pow expected 2..2 args, got 1" },
	{ "RangeAdjust count", function() return vx.RangeAdjust(1, 2, 3, 4) end,
		"Error in vx::math::RangeAdjust expected 5..5 args, got 4" },
	{ "Mod count", function() return vx.Mod(1, 2) end, "Error in vx::math::Mod expected 1..1 args, got 2" },
	{ "MakePerspectiveFrustum count", function() return vx.MakePerspectiveFrustum(1, 2, 3, V2()) end,
		"Error in vx::MakePerspectiveFrustum expected 5..5 args, got 4" },
	{ "EqualZero count", function() return vx.EqualZero() end,
		overloads("EqualZero", { "vx::math::EqualZero(float,float)", "vx::math::EqualZero(float)" }) },
	{ "TestEqual count", function() return vx.TestEqual(1) end,
		overloads("TestEqual", { "vx::math::TestEqual(float,float,float)", "vx::math::TestEqual(float,float)" }) },
	{ "ClassifyPoint count", function() return vx.ClassifyPoint(planes, 1) end,
		overloads("ClassifyPoint", { "vx::ClassifyPoint(vx::FrustumPlanes const &,uint,vx::Vector3 const *,float)",
			"vx::ClassifyPoint(vx::FrustumPlanes const &,uint,vx::Vector3 const *)" }) },
	{ "SegmentClosestPoint count", function() return vx.SegmentClosestPoint({ 0, 0, 0 }, { 1, 1, 1 }) end,
		overloads("SegmentClosestPoint", {
			"vx::geometric::SegmentClosestPoint(vx::Vector3 const &,vx::Vector3 const &,vx::Vector3 const &,vx::Vector3 *)",
			"vx::geometric::SegmentClosestPoint(vx::Vector3 const &,vx::Vector3 const &,vx::Vector3 const &)" }) },
	{ "float type", function() return vx.Sqrt("x") end, "Error in vx::math::Sqrt (arg 1), expected 'float' got 'string'" },
	{ "order type", function() return vx.ReverseRotationOrder({}) end,
		"Error in vx::math::ReverseRotationOrder (arg 1), expected 'vx::math::RotationOrder' got 'table'" },
	{ "count type", function() return vx.ClassifyPoint(planes, "x", { 0, 0, 0 }) end,
		"Error in vx::ClassifyPoint (arg 2), expected 'uint' got 'string'" },
	{ "negative count", function() return vx.ClassifyPoint(planes, -1, { 0, 0, 0 }) end,
		"number must not be negative" },
	{ "point", function() return vx.ClassifyPoint(planes, 1, { 0, 0 }) end,
		"Error in ClassifyPoint (arg 3), expected 'vx::Vector3 const *' got 'table'" },
	{ "planes type", function() return vx.ClassifySphere({}, { 0, 0, 0 }, 1) end,
		"Error in vx::ClassifySphere (arg 1), expected 'vx::FrustumPlanes const &' got 'table'" },
	{ "planes nil", function() return vx.ClassifyMinMax(nil, B()) end,
		"Error in vx::ClassifyMinMax (arg 1), expected 'vx::FrustumPlanes const &' got 'nil'" },
	{ "box type", function() return vx.ClassifyMinMax(planes, 1) end,
		"Error in vx::ClassifyMinMax (arg 2), expected 'vx::MinMax const &' got 'number'" },
	{ "box class", function() return vx.OBBFromMinMax(planes) end,
		"Error in OBBFromMinMax (arg 1), expected 'vx::MinMax *' got 'vx::FrustumPlanes *'" },
	{ "OBB type", function() return vx.MinMaxFromOBB(true) end,
		"Error in vx::MinMaxFromOBB (arg 1), expected 'vx::OBB const &' got 'boolean'" },
	{ "frustum class", function() return vx.BuildFrustumPlanes(planes) end,
		"Error in BuildFrustumPlanes (arg 1), expected 'vx::Frustum *' got 'vx::FrustumPlanes *'" },
	{ "frustum type", function() return vx.BuildFrustumPlanes({}) end,
		"Error in vx::BuildFrustumPlanes (arg 1), expected 'vx::Frustum const &' got 'table'" },
	{ "aspect type", function() return vx.ComputePerspectiveProjectionMatrix(1, 2, 3, { 1, 1 }) end,
		"Error in vx::ComputePerspectiveProjectionMatrix (arg 4), expected 'vx::Vector2 const &' got 'table'" },
	{ "world type", function() return vx.MakeOrthographicFrustum(1, 2, 3, V2(), {}) end,
		"Error in vx::MakeOrthographicFrustum (arg 5), expected 'vx::Matrix4 const &' got 'table'" },
	{ "vector", function() return vx.Barycentric({ 0, 0, 0 }, { 1, 0, 0 }, { 0, 1, 0 }, "p") end,
		"Error in Barycentric (arg 4), expected 'vx::Vector3 const &' got 'string'" },
	{ "radius", function() return vx.LineIntersectSphere({ 0, 0, 0 }, { 1, 0, 0 }, { 0, 0, 0 }, {}) end,
		"Error in vx::geometric::LineIntersectSphere (arg 4), expected 'float' got 'table'" },
}, function(case) check.raises_exactly(case[3], case[2]) end)
print("The math functions are bound")
