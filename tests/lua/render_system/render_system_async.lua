-- The Lua class RenderSystemAsync without task workers, so that every queued call has run when
-- the method returns: construction, results and futures, the overloads, the errors of every
-- family, and calls made while the render system has no renderer.
local check = require("support.assertions")

local Q = "vx::render::RenderSystemAsync::"
-- The Lua class of a future, as its text shows it.
local function class_of(future) return tostring(future):match("^<(%w+)") end
local function kind(member, arg, expected, got)
	return ("Error in %s%s (arg %d), expected '%s' got '%s'"):format(Q, member, arg, expected, got)
end

local rs = vx.RenderSystem()
check.raises("Error in " .. Q .. "RenderSystemAsync expected 1..1 args, got 0", vx.RenderSystemAsync)
check.raises(kind("RenderSystemAsync", 1, "vx::render::RenderSystem *", "nil"), vx.RenderSystemAsync, nil)
check.raises("Error in new_RenderSystemAsync (arg 1), expected 'vx::render::RenderSystem *' got 'vx::Vector3 *'",
	vx.RenderSystemAsync, vx.Vector3())
local front = vx.RenderSystemAsync(rs)
local second = vx.RenderSystemAsync(rs)
check.equal(front ~= second, true, "two fronts over one render system")
check.equal(rs:get_refcount(), 3, "each front holds the render system")
check.equal(front:GetRenderSystem(), rs, "the render system it was made over")

-- Before Initialize: queued calls are refused with an error line and answer the default value.
check.equal(front:PurgeCache():get(), 0, "no renderer yet: a ready future of 0")
check.equal(front:GetRenderTechnique():get(), 0, "no renderer yet: the default technique")
front:DrawLine(1, { vx.Vector3(), vx.Vector3() })
check.equal(front:Free():is_ready(), true, "nothing to free yet")

local renderer = vx.EglRenderer()
check.equal(renderer:Open(64, 64), true, "opens on the offscreen driver")
local initialized = front:Initialize(renderer)
check.equal(class_of(initialized), "FutureBool")
check.equal(initialized:is_ready(), true, "ready at once without task workers")
check.equal(initialized:get(), true, "the render system's answer")
check.equal(rs:GetRenderer() ~= nil, true, "initialised through the front")

-- Results: futures for queued calls, values for the calls run here, nothing for the rest.
local technique = front:GetRenderTechnique()
check.equal(class_of(technique), "FutureRenderSystemTechnique")
check.equal(technique:get(), vx.RenderSystem_TechniqueForward)
front:SetRenderTechnique(vx.RenderSystem_TechniqueDeferred)
front:SetRenderTechnique(vx.RenderSystem_TechniqueForward)
check.equal(front:GetRenderTechnique():get(), 0, "the technique set last")
check.equal(front:SetInternalResolution(vx.iVector2(32, 16)), nil)
local resolution = front:GetInternalResolution()
check.equal(class_of(resolution), "FutureiVector2")
check.equal({ resolution:get().x, resolution:get().y }, { 32, 16 })
check.equal(class_of(front:GetViewportToInternalResolutionRatio()), "FutureVector2")
check.equal(front:SetAA(4), nil)
check.equal(front:SetView(vx.Matrix4(), vx.Matrix44()), nil)
check.equal(front:SetView(vx.Matrix4(), vx.Matrix44(), vx.EyeStereoRight), nil)
check.equal(class_of(front:PurgeCache()), "FutureUInt")
check.equal(front:RefreshCacheEntry("never"), nil)
check.equal(front:RefreshCacheEntry(nil), nil)
check.equal(front:DrawRasterFontBatch(), nil)
check.equal(front:HasMaterial("never"), nil, "a material never loaded")
check.equal(front:HasGeometry("never"), nil)
check.equal(front:HasSurfaceShader("never"), nil)
check.equal(front:LoadGeometry("no/such/file.geo"), nil, "a missing file gives nil")
check.equal(front:LoadGeometry("no/such/file.geo", false), nil)
check.equal(front:LoadMaterial("no/such/file.mat"), nil)
check.equal(front:LoadSurfaceShader("no/such/file.isl", true), nil)
check.equal(front:CreateGeometry(nil), nil)
check.equal(front:CreateMaterial(nil, false), nil)
check.equal(front:BeginDrawFrame(), nil)
check.equal(front:EndDrawFrame(), nil)
check.equal(front:SetShaderEngineValues(), nil)
local grabbed = front:GrabDisplay(nil)
check.equal({ class_of(grabbed), grabbed:is_ready() }, { "FutureVoid", true })

-- Every draw form returns nothing; empty optional tables are inputs not given.
local p = { vx.Vector3(0, 0, 0), vx.Vector3(1, 0, 0), vx.Vector3(0, 1, 0), vx.Vector3(1, 1, 0) }
local c = { vx.Color(1, 0, 0, 1), vx.Color(0, 1, 0, 1), vx.Color(0, 0, 1, 1), vx.Color(1, 1, 1, 1) }
local t = { vx.Vector2(0, 0), vx.Vector2(1, 0), vx.Vector2(0, 1), vx.Vector2(1, 1) }
check.cases({
	function() return front:DrawLine(2, p) end,
	function() return front:DrawLineRGB(2, p, {}) end,
	function() return front:DrawLineRGB(2, p, c) end,
	function() return front:DrawLineUV(1, p, t) end,
	function() return front:DrawLineRGBUV(2, p, c, t) end,
	function() return front:DrawTriangle(1, p) end,
	function() return front:DrawTriangleRGB(1, p, c) end,
	function() return front:DrawTriangleUV(1, p, t) end,
	function() return front:DrawTriangleRGBUV(1, p, c, t) end,
	function() return front:DrawSprite(3, p, 0.5) end,
	function() return front:DrawSpriteRGB(4, p, c, 0.5) end,
	function() return front:DrawSpriteScaled(2, p, { 1, 2 }, 0.5) end,
	function() return front:DrawSpriteRGBScaled(1, p, c, { 2 }, 0.5) end,
	function() return front:DrawLineAuto(2, p) end,
	function() return front:DrawLineAutoRGB(2, p, c) end,
	function() return front:DrawLineAutoUV(2, p, t, nil) end,
	function() return front:DrawLineAutoRGBUV(2, p, c, t, nil) end,
	function() return front:DrawTriangleAuto(1, p) end,
	function() return front:DrawTriangleAutoRGB(1, p, c) end,
	function() return front:DrawTriangleAutoUV(1, p, t, nil) end,
	function() return front:DrawTriangleAutoRGBUV(1, p, c, t, nil) end,
	function() return front:DrawSpriteAuto(4, p, nil, 1) end,
	function() return front:DrawSpriteAutoRGB(4, p, c, nil, 1) end,
	function() return front:DrawSpriteAutoScaled(1, p, { 1 }, nil, 1) end,
	function() return front:DrawSpriteAutoRGBScaled(1, p, c, { 1 }, nil, 1) end,
	function() return front:DrawLine(0, {}) end,
}, function(case)
	check.equal(select("#", case()), 0, "no result")
end)

-- Errors: counts, kinds, classes, overloads and tables, all raised before anything is queued.
local W = "Wrong arguments for overloaded function 'RenderSystemAsync_"
check.cases({
	{ function() front:SetView(vx.Matrix4()) end, W .. "SetView'\n" ..
		"  Possible C/C++ prototypes are:\n" ..
		"    vx::render::RenderSystemAsync::SetView(vx::Matrix4 const &,vx::Matrix44 const &,vx::render::Eye)\n" ..
		"    vx::render::RenderSystemAsync::SetView(vx::Matrix4 const &,vx::Matrix44 const &)\n" },
	{ function() front:Initialize() end, W .. "Initialize'\n  Possible C/C++ prototypes are:\n" ..
		"    vx::render::RenderSystemAsync::Initialize(vx::gpu::Renderer *,bool)\n" ..
		"    vx::render::RenderSystemAsync::Initialize(vx::gpu::Renderer *)\n" },
	{ function() front:Initialize(nil) end, kind("Initialize", 2, "vx::gpu::Renderer *", "nil") },
	{ function() front:Initialize(renderer, 1) end, kind("Initialize", 3, "bool", "number") },
	{ function() front:LoadMaterial() end, W .. "LoadMaterial'\n  Possible C/C++ prototypes are:\n" ..
		"    vx::render::RenderSystemAsync::LoadMaterial(char const *,bool)\n" ..
		"    vx::render::RenderSystemAsync::LoadMaterial(char const *)\n" ..
		"    vx::render::RenderSystemAsync::LoadMaterial(char const *,char const *,vx::DocumentFormat,bool)\n" ..
		"    vx::render::RenderSystemAsync::LoadMaterial(char const *,char const *,vx::DocumentFormat)\n" ..
		"    vx::render::RenderSystemAsync::LoadMaterial(char const *,char const *)\n" },
	{ function() front:LoadGeometry(1, 2, 3, 4, 5) end, W .. "LoadGeometry'" },
	{ function() front:CreateMaterial() end, W .. "CreateMaterial'\n  Possible C/C++ prototypes are:\n" ..
		"    vx::render::RenderSystemAsync::CreateMaterial(vx::core::Material *,bool)\n" ..
		"    vx::render::RenderSystemAsync::CreateMaterial(vx::core::Material *)\n" },
	{ function() front:CreateGeometry(nil, true, 1) end, W .. "CreateGeometry'" },
	{ function() front:LoadSurfaceShader("name", "source") end, kind("LoadSurfaceShader", 3, "bool", "string") },
	{ function() front:LoadSurfaceShader() end, W .. "LoadSurfaceShader'\n  Possible C/C++ prototypes are:\n" ..
		"    vx::render::RenderSystemAsync::LoadSurfaceShader(char const *,bool)\n" ..
		"    vx::render::RenderSystemAsync::LoadSurfaceShader(char const *)\n" },
	{ function() front:DrawRenderables(nil, nil) end,
		kind("DrawRenderables", 2, "vx::render::IRenderableList const &", "nil") },
	{ function() front:DrawRenderables(vx.Vector3(), nil) end,
		"Error in RenderSystemAsync_DrawRenderables (arg 2), expected 'vx::render::IRenderableList *' got 'vx::Vector3 *'" },
	{ function() front:DrawRenderables(vx.RenderableList(), 1) end, kind("DrawRenderables", 3, "vx::core::LightSystem *", "number") },
	{ function() front:DrawRenderablesPicking(nil, nil) end,
		kind("DrawRenderablesPicking", 2, "vx::render::IRenderableList const &", "nil") },
	{ function() front:DrawRenderablesPicking(vx.Vector3(), vx.Vector3()) end,
		"Error in RenderSystemAsync_DrawRenderablesPicking (arg 2), expected 'vx::render::IRenderableList *'" },
	{ function() front:GrabDisplay(1) end, kind("GrabDisplay", 2, "vx::gpu::Texture *", "number") },
	{ function() front:SetAA(-1) end, "number must not be negative" },
	{ function() front:SetRenderTechnique("deferred") end,
		kind("SetRenderTechnique", 2, "vx::render::RenderSystem::RenderTechnique", "string") },
	{ function() front:GetRenderTechnique(1) end, "Error in " .. Q .. "GetRenderTechnique expected 1..1 args, got 2" },
	{ function() front.GetInternalResolution(nil) end,
		kind("GetInternalResolution", 1, "vx::render::RenderSystemAsync const *", "nil") },
	{ function() front.Free(nil) end, kind("Free", 1, "vx::render::RenderSystemAsync *", "nil") },
	{ function() front.DrawLine(rs, 1, p) end,
		"Error in RenderSystemAsync_DrawLine (arg 1), expected 'vx::render::RenderSystemAsync *' got 'vx::render::RenderSystem *'" },
	{ function() front:DrawLine(-1, p) end, "number must not be negative" },
	{ function() front:DrawLine(1, vx.Vector3()) end, "Expected a table of Vector3, got userdata" },
	{ function() front:DrawLineRGB(1, p, { 1 }) end, "Table element 1 type is not Color but number" },
	{ function() front:DrawSprite(1, p, "big") end, kind("DrawSprite", 4, "float", "string") },
	{ function() front:DrawLineAutoUV(1, p, t, 5) end, kind("DrawLineAutoUV", 5, "vx::gpu::Texture *", "number") },
	-- Tables shorter than the count needs are refused before the front copies them.
	{ function() front:DrawLine(3, p) end, "RenderSystemAsync_DrawLine (arg 3), the table holds 4 entries but the count needs 6" },
	{ function() front:DrawLine(4294967295, p) end, "the count needs 8589934590" },
	{ function() front:DrawTriangle(2, p) end, "the table holds 4 entries but the count needs 6" },
	{ function() front:DrawSprite(5, p, 1) end, "the table holds 4 entries but the count needs 5" },
	{ function() front:DrawLineRGB(2, p, { c[1] }) end, "RenderSystemAsync_DrawLineRGB (arg 4)" },
	{ function() front:DrawSpriteRGBScaled(2, p, {}, { 1 }, 1) end, "RenderSystemAsync_DrawSpriteRGBScaled (arg 5)" },
	{ function() front:DrawTriangleAutoRGBUV(1, p, {}, { t[1] }, nil) end, "RenderSystemAsync_DrawTriangleAutoRGBUV (arg 5)" },
}, function(case)
	check.raises(case[2], case[1])
end)

-- A Free future dropped at once still frees; the object stays usable and refuses what needs the
-- renderer.
front:Free()
collectgarbage()
check.equal(rs:GetRenderer(), nil, "freed")
check.equal(front:GetRenderTechnique():get(), 0, "refused after Free: the default value")
front:DrawLine(2, p)
check.equal(front:Initialize(renderer, false):get(), true, "initialised again, 2D only")
front:Free():wait()

-- The fronts outlive the script's render system: collecting them releases it.
second = nil
collectgarbage()
check.equal(rs:get_refcount(), 2, "the second front released its reference")
front = nil
rs = nil
collectgarbage()
collectgarbage()
check.equal(vx.GetRenderSystem(), nil, "the last front deleted the render system")
renderer:Close()
