-- The Lua class IsoSurface and the iso-surface functions: the single-sample cube, welding on a
-- second run, Clear, the conversion to a core geometry, the field-size check (also with sizes whose
-- 32-bit product wraps), the float-volume blur, and the argument errors.
local check = require("support.assertions")

local function field(w, h, d, value)
	local b = vx.BinaryBlob()
	for y = 0, h + 1 do
		for z = 0, d + 1 do
			for x = 0, w + 1 do
				b:WriteFloat(value(x, y, z))
			end
		end
	end
	return b
end
local function sphere(n, radius)
	local c = n / 2
	return field(n, n, n, function(x, y, z)
		return radius - math.sqrt((x - c) ^ 2 + (y - c) ^ 2 + (z - c) ^ 2)
	end)
end

-- One sample above the level: one triangle.
local s = vx.IsoSurface()
check.equal(s:GetTriangleCount(), 0)
local single = field(1, 1, 1, function(x, y, z) return (x + y + z == 0) and 1 or 0 end)
check.equal(single:GetDataSize(), 108)
vx.PolygoniseIsoSurface(1, 1, 1, single, 0.5, s)
check.equal(s:GetTriangleCount(), 1)
local g = vx.CoreGeometry()
vx.IsoSurfaceToCoreGeometry(s, g)
check.equal(g:GetPolygonCount(), 1)
check.equal(g:GetVertexCount(), 3)
check.equal(g:GetMaterial(0), "@core/materials/default.mat")
check.near(g:GetVertex(0), { x = 0, y = 0, z = 0.5 })
check.near(g:GetVertex(1), { x = 0.5, y = 0, z = 0 })
check.near(g:GetVertex(2), { x = 0, y = 0.5, z = 0 })
-- With a scale, as a Vector3 or a table.
for _, scale in ipairs({ vx.Vector3(2, 4, 8), { 2, 4, 8 } }) do
	local scaled = vx.IsoSurface()
	vx.PolygoniseIsoSurface(1, 1, 1, single, 0.5, scaled, scale)
	local sg = vx.CoreGeometry()
	vx.IsoSurfaceToCoreGeometry(scaled, sg)
	check.near(sg:GetVertex(0), { x = 0, y = 0, z = 4 })
end

-- A second run without clearing doubles the triangles, welding to the first run's vertices.
local ball = sphere(8, 3.3)
local surface = vx.IsoSurface()
vx.PolygoniseIsoSurface(8, 8, 8, ball, 0, surface)
local n = surface:GetTriangleCount()
local first = vx.CoreGeometry()
vx.IsoSurfaceToCoreGeometry(surface, first)
vx.PolygoniseIsoSurface(8, 8, 8, ball, 0, surface)
check.equal(surface:GetTriangleCount(), 2 * n)
local second = vx.CoreGeometry()
vx.IsoSurfaceToCoreGeometry(surface, second)
check.equal(second:GetVertexCount(), first:GetVertexCount())
check.equal(second:GetPolygonCount(), 2 * n)
check.equal(second:Validate(), true)
surface:Clear(false)
check.equal(surface:GetTriangleCount(), 0)
vx.PolygoniseIsoSurface(8, 8, 8, ball, 0, surface)
surface:Clear()
check.equal(surface:GetTriangleCount(), 0)

-- The field size: exact runs, one byte short raises; sizes whose 32-bit product wraps to 0 raise
-- with the true product.
local exact = vx.BinaryBlob()
for i = 1, 27 do exact:WriteFloat(0) end
check.succeeds(vx.PolygoniseIsoSurface, 1, 1, 1, exact, 0.5, vx.IsoSurface())
local short = vx.BinaryBlob()
for i = 1, 107 do short:WriteUnsignedByte(0) end
check.cases({
	{ name = "one byte short", args = { 1, 1, 1, short },
	  message = "SWIG_ValueError:Invalid BinaryBlob size: 107 does not match 3 * 3 * 3 = 27" },
	{ name = "empty", args = { 0, 0, 0, vx.BinaryBlob() },
	  message = "SWIG_ValueError:Invalid BinaryBlob size: 0 does not match 2 * 2 * 2 = 8" },
	{ name = "wrapping product", args = { 65534, 65534, 1, vx.BinaryBlob() },
	  message = "SWIG_ValueError:Invalid BinaryBlob size: 0 does not match 65536 * 65536 * 3 = 12884901888" },
	{ name = "largest sizes", args = { 4294967295, 4294967295, 4294967295, exact },
	  message = "SWIG_ValueError:Invalid BinaryBlob size: 108 does not match 4294967297 * 4294967297 * 4294967297" ..
	            " = 79228162569604569827557507073" },
}, function(case)
	local a = case.args
	check.raises_exactly(case.message, vx.PolygoniseIsoSurface, a[1], a[2], a[3], a[4], 0.5, vx.IsoSurface())
end)

-- The blur: in place over the exact size, an error for a short blob.
local volume = vx.BinaryBlob()
for _, v in ipairs({ 0, 6, 0 }) do volume:WriteFloat(v) end
vx.BinaryBlobBlur3d(volume, 3, 1, 1)
check.near(volume:ReadFloatAt(4), 2, "the middle value", 1e-6)
check.raises_exactly("SWIG_ValueError:Invalid BinaryBlob size: 12 does not match 4 * 1 * 1 = 4",
	vx.BinaryBlobBlur3d, volume, 4, 1, 1)
check.raises_exactly("SWIG_ValueError:Invalid BinaryBlob size: 12 does not match 65536 * 65536 * 1 = 4294967296",
	vx.BinaryBlobBlur3d, volume, 65536, 65536, 1)

-- Argument errors.
local clear_overload = "Wrong arguments for overloaded function 'IsoSurface_Clear'\n  Possible C/C++ prototypes are:\n" ..
	"    vx::core::IsoSurface::Clear(bool)\n    vx::core::IsoSurface::Clear()\n"
check.cases({
	{ name = "boolean scale", fn = function() vx.PolygoniseIsoSurface(1, 1, 1, exact, 0.5, vx.IsoSurface(), true) end,
	  message = "Error in PolygoniseIsoSurface (arg 7), expected 'vx::Vector3 const &' got 'boolean'" },
	{ name = "negative width", fn = function() vx.PolygoniseIsoSurface(-1, 1, 1, exact, 0.5, vx.IsoSurface()) end,
	  message = "number must not be negative" },
	{ name = "nil surface", fn = function() vx.PolygoniseIsoSurface(1, 1, 1, exact, 0.5, nil) end,
	  message = "Error in vx::core::PolygoniseIsoSurface (arg 6), expected 'vx::core::IsoSurface &' got 'nil'" },
	{ name = "clear with two", fn = function() s:Clear(true, true) end, message = clear_overload },
	{ name = "class with an argument", fn = function() vx.IsoSurface(1) end,
	  message = "Error in vx::core::IsoSurface::IsoSurface expected 0..0 args, got 1" },
	{ name = "no render system", fn = function() vx.IsoSurfaceToRenderGeometry(nil, s, nil, nil) end,
	  message = "Error in vx::core::IsoSurfaceToRenderGeometry (arg 1), expected 'vx::render::RenderSystem &' got 'nil'" },
}, function(case)
	check.raises_exactly(case.message, case.fn)
end)
