-- The Lua class RenderSystem on the offscreen driver: life, settings, view, caches, and the
-- results and errors of the drawing family (pixels are checked in pixels.lua).
local check = require("support.assertions")

check.equal(vx.GetRenderSystem(), nil, "no render system before one is made")
check.raises("Error in GetRenderSystem expected 0..0 args, got 1", vx.GetRenderSystem, 1)

-- Constants, in the module and in the class's static table.
check.equal({ vx.RenderSystem_TechniqueForward, vx.RenderSystem_TechniqueDeferred }, { 0, 1 })
check.equal({ vx.RenderSystem.TechniqueForward, vx.RenderSystem.TechniqueDeferred }, { 0, 1 })
check.equal({ vx.EyeMono, vx.EyeStereoLeft, vx.EyeStereoRight }, { 0, 1, 2 })

check.raises("Error in vx::render::RenderSystem::RenderSystem expected 0..0 args, got 1", vx.RenderSystem, 1)
local rs = vx.RenderSystem()
check.equal(rs:get_refcount(), 1, "the box holds the one reference")
check.equal(vx.GetRenderSystem() ~= nil, true, "the process's render system once made")

local renderer = vx.EglRenderer()
check.equal(renderer:Open(64, 64), true, "opens on the offscreen driver")
check.equal(rs:GetRenderer(), nil, "no renderer before Initialize")
check.equal(rs:Initialize(renderer), true, "Initialize answers true")
check.equal(rs:GetRenderer() ~= nil, true, "the renderer once initialised")

-- Settings and view.
check.equal(rs:GetRenderTechnique(), vx.RenderSystem_TechniqueForward)
rs:SetInternalResolution(vx.iVector2(32, 16))
local resolution = rs:GetInternalResolution()
check.equal({ resolution.x, resolution.y }, { 32, 16 }, "internal resolution")
resolution.x = 5
check.equal(rs:GetInternalResolution().x, 32, "the resolution is a copy")
check.equal(type(rs:GetViewportToInternalResolutionRatio().x), "number")
rs:SetAA(4)

local view = vx.Matrix4()
local a, b = rs:GetViewState(), rs:GetViewState()
check.equal(a ~= b, true, "two GetViewState calls give two objects")
rs:SetView(view, vx.Matrix44())
rs:SetView(view, vx.Matrix44(), vx.EyeStereoLeft)
local state = rs:GetViewState()
state.viewport = vx.fRect(1, 2, 3, 4)
check.equal(rs:GetViewState().viewport.ex ~= 3, true, "a changed copy does not reach the render system")
rs:SetViewState(state)
check.equal(rs:GetViewState().viewport.ex, 3, "SetViewState applies the copy")
rs:GrabDisplay(nil)

-- Caches: lookups of what was never loaded, empty contents, a surface shader from source.
check.equal(rs:HasSurfaceShader("never"), nil)
check.equal(rs:HasGeometry("never"), nil)
check.equal(#rs:GetGeometryCacheContent(), 0, "empty geometry cache")
check.equal(#rs:GetSurfaceShaderCacheContent(), 0, "empty surface shader cache")
check.equal(rs:LoadGeometry("no/such/file.geo"), nil, "a missing file gives nil")
check.equal(rs:LoadGeometry("no/such/file.geo", false), nil, "a missing file without the cache")
rs:RefreshCacheEntry("never")
rs:RefreshCacheEntry(nil)
check.equal(type(rs:PurgeCache()), "number")

-- Errors of the calling sequence and of the tables.
local Q = "vx::render::RenderSystem::"
local function kind(member, arg, expected, got)
	return ("Error in %s%s (arg %d), expected '%s' got '%s'"):format(Q, member, arg, expected, got)
end
local p = { vx.Vector3(0, 0, 0), vx.Vector3(1, 0, 0), vx.Vector3(0, 1, 0), vx.Vector3(1, 1, 0) }
check.cases({
	{ function() rs:SetView(view) end, "Wrong arguments for overloaded function 'RenderSystem_SetView'\n" ..
		"  Possible C/C++ prototypes are:\n" ..
		"    vx::render::RenderSystem::SetView(vx::Matrix4 const &,vx::Matrix44 const &,vx::render::Eye)\n" ..
		"    vx::render::RenderSystem::SetView(vx::Matrix4 const &,vx::Matrix44 const &)\n" },
	{ function() rs:Initialize() end, "Wrong arguments for overloaded function 'RenderSystem_Initialize'" },
	{ function() rs:Initialize(renderer, 1) end, kind("Initialize", 3, "bool", "number") },
	{ function() rs:LoadGeometry() end, "    vx::render::RenderSystem::LoadGeometry(char const *,char const *)\n" },
	{ function() rs:SetAA(-1) end, "number must not be negative" },
	{ function() rs:GetRenderTechnique(1) end, "Error in " .. Q .. "GetRenderTechnique expected 1..1 args, got 2" },
	{ function() rs.GetRenderTechnique(vx.Vector3()) end,
		"Error in RenderSystem_GetRenderTechnique (arg 1), expected 'vx::render::RenderSystem" },
	{ function() rs.Free(nil) end, kind("Free", 1, "vx::render::RenderSystem *", "nil") },
	{ function() rs:DrawLine(-1, p) end, "number must not be negative" },
	{ function() rs:DrawLine(0 / 0, p) end, "number must not be negative" },
	{ function() rs:DrawLine(1, vx.Vector3()) end, "Expected a table of Vector3, got userdata" },
	{ function() rs:DrawLine(1, { p[1], 5 }) end, "Table element 2 type is not Vector3 but number" },
	{ function() rs:DrawLineRGB(1, p, { 1 }) end, "Table element 1 type is not Color but number" },
	{ function() rs:DrawLineUV(1, p, 7) end, "Expected a table of Vector2, got number" },
	{ function() rs:DrawSpriteScaled(1, p, "x", 1) end, "Expected a table of float, got string" },
	{ function() rs:DrawLineAutoUV(1, "not read", {}, 5) end, kind("DrawLineAutoUV", 5, "vx::gpu::Texture *", "number") },
	{ function() rs:DrawSprite(1, p, "big") end, kind("DrawSprite", 4, "float", "string") },
	{ function() rs:DrawFullscreenQuad(1) end, kind("DrawFullscreenQuad", 2, "vx::tVector2< float > const &", "number") },
	-- Tables shorter than the count needs are refused before the engine reads them.
	{ function() rs:DrawLine(3, p) end, "the table holds 4 entries but the count needs 6" },
	{ function() rs:DrawLine(4294967295, p) end, "the count needs 8589934590" },
	{ function() rs:DrawTriangle(2, p) end, "the table holds 4 entries but the count needs 6" },
	{ function() rs:DrawSprite(5, p, 1) end, "the table holds 4 entries but the count needs 5" },
	{ function() rs:DrawLine(1, {}) end, "the table holds 0 entries but the count needs 2" },
	{ function() rs:DrawLineRGB(2, p, { vx.Color(1, 1, 1, 1) }) end, "RenderSystem_DrawLineRGB (arg 4)" },
	{ function() rs:DrawSpriteRGBScaled(2, p, {}, { 1 }, 1) end, "RenderSystem_DrawSpriteRGBScaled (arg 5)" },
	{ function() rs:DrawTriangleAutoRGBUV(1, p, {}, { vx.Vector2() }, nil) end, "(arg 5)" },
}, function(case)
	check.raises(case[2], case[1])
end)

-- Every member of the family accepts tables that fit, empty optional tables, and scales that are
-- not numbers (read as 0).
local c = { vx.Color(1, 0, 0, 1), vx.Color(0, 1, 0, 1), vx.Color(0, 0, 1, 1), vx.Color(1, 1, 1, 1) }
local t = { vx.Vector2(0, 0), vx.Vector2(1, 0), vx.Vector2(0, 1), vx.Vector2(1, 1) }
check.cases({
	function() rs:DrawLine(2, p) end,
	function() rs:DrawLineRGB(2, p, {}) end,
	function() rs:DrawLineRGB(2, p, c) end,
	function() rs:DrawLineUV(1, p, t) end,
	function() rs:DrawLineRGBUV(2, p, c, t) end,
	function() rs:DrawTriangle(1, p) end,
	function() rs:DrawTriangleRGB(1, p, c) end,
	function() rs:DrawTriangleUV(1, p, t) end,
	function() rs:DrawTriangleRGBUV(1, p, c, t) end,
	function() rs:DrawSprite(3, p, 0.5) end,
	function() rs:DrawSpriteRGB(4, p, c, 0.5) end,
	function() rs:DrawSpriteScaled(2, p, { 1, "abc" }, 0.5) end,
	function() rs:DrawSpriteRGBScaled(1, p, c, { 2 }, 0.5) end,
	function() rs:DrawLineAuto(2, p) end,
	function() rs:DrawLineAutoRGB(2, p, c) end,
	function() rs:DrawLineAutoUV(2, p, t, nil) end,
	function() rs:DrawLineAutoRGBUV(2, p, c, t, nil) end,
	function() rs:DrawTriangleAuto(1, p) end,
	function() rs:DrawTriangleAutoRGB(1, p, c) end,
	function() rs:DrawTriangleAutoUV(1, p, t, nil) end,
	function() rs:DrawTriangleAutoRGBUV(1, p, c, t, nil) end,
	function() rs:DrawSpriteAuto(4, p, nil, 1) end,
	function() rs:DrawSpriteAutoRGB(4, p, c, nil, 1) end,
	function() rs:DrawSpriteAutoScaled(1, p, { 1 }, nil, 1) end,
	function() rs:DrawSpriteAutoRGBScaled(1, p, c, { 1 }, nil, 1) end,
	function() rs:DrawLine(0, {}) end,
	function() rs:DrawFullscreenQuad(vx.Vector2(1, 1)) end,
	function() rs:DrawRasterFontBatch() end,
}, function(case)
	check.succeeds(case)
end)

-- After Free the object stays usable; calls needing the renderer do nothing.
rs:Free()
check.equal(rs:GetRenderer(), nil, "no renderer after Free")
rs:DrawLine(2, p)
check.equal(#rs:GetGeometryCacheContent(), 0)
renderer:Close()

-- One render system at a time; engine values need a renderer.
check.raises("a render system already exists", vx.RenderSystem)
vx.SetShaderEngineValues(rs)
