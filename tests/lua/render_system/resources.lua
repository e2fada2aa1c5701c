-- ViewState, RenderGeometry, the cache lists, SimpleGraphicEngine and the debug-shape functions:
-- results, ownership of field values, and the errors a wrong script gets.
local check = require("support.assertions")

-- ViewState: fields read as views into the state, assigned by copy; a field value keeps its
-- state alive.
local state = vx.ViewState()
check.equal({ state.viewport.sx, state.viewport.ex, state.clipping.ey }, { 0, 0, 0 }, "a new state is zero")
local viewport = state.viewport
viewport.ex = 7
check.equal(state.viewport.ex, 7, "a read field refers into the state")
local rect = vx.fRect(1, 2, 3, 4)
state.clipping = rect
rect.sx = 9
check.equal(state.clipping.sx, 1, "assigning copies the rectangle")
local kept = vx.ViewState().viewport
collectgarbage()
collectgarbage()
kept.sx = 2
check.equal(kept.sx, 2, "a field value outlives a collection of its unreferenced state")
check.equal(type(state.view), "userdata")
check.equal(type(state.projection), "userdata")
check.equal(type(state.frustum_planes), "userdata")
check.cases({
	{ function() return vx.ViewState(1) end, "expected 0..0 args, got 1" },
	{ function() state.viewport = nil end, "(arg 2), expected 'vx::Rect< float > *' got 'nil'" },
	{ function() state.view = vx.Vector3() end, "ViewState_view_set" },
}, function(case)
	check.raises(case[2], case[1])
end)

-- RenderGeometry and the lists.
local geometry = vx.RenderGeometry()
check.equal(geometry:get_refcount(), 1)
check.equal(geometry:GetMaterialCount(), 0)
local a, b = geometry:GetMinMax(), geometry:GetMinMax()
a.mn = vx.Vector3(5, 5, 5)
check.equal(b.mn.x ~= 5 and geometry:GetMinMax().mn.x ~= 5, true, "two bounds are two copies")
check.equal(type(vx.RenderGeometryList()), "userdata")
check.equal(type(vx.SurfaceShaderList()), "userdata")
check.raises("vx::render::Geometry::Geometry expected 0..0 args, got 1", vx.RenderGeometry, 1)

-- SimpleGraphicEngine.
check.equal({ vx.BlendOpaque, vx.BlendAlpha, vx.BlendAdditive }, { 0, 1, 2 })
local engine = vx.SimpleGraphicEngine()
check.equal({ engine:GetBlendMode(), engine:GetDepthTest(), engine:GetDepthWrite() }, { 0, true, true })
engine:SetBlendMode(vx.BlendAdditive)
engine:SetDepthTest(false)
engine:SetDepthWrite(false)
check.equal({ engine:GetBlendMode(), engine:GetDepthTest(), engine:GetDepthWrite() }, { 2, false, false })
engine:Line(0, 0, 0, 1, 1, 1, { 1, 0, 0 }, vx.Color(0, 1, 0, 0.5))
engine:Triangle(0, 0, 0, 1, 0, 0, 0, 1, 0, { 1, 1, 1 }, { 1, 1, 1, 1 }, { 0, 0, 0 })
engine:Quad(0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0, 0, 1, 1, nil, { 1, 1, 1 }, { 1, 1, 1 }, { 1, 1, 1 }, { 1, 1, 1 })
-- The geometry given stays alive after its Lua value is gone, until the draw has run.
engine:Geometry(0, 0, 0, 0, 0, 0, 1, 1, 1, vx.RenderGeometry())
collectgarbage()
collectgarbage()

local rs = vx.RenderSystem()
local E = "vx::render::SimpleGraphicEngine::"
local white = { 1, 1, 1 }
check.cases({
	{ function() return vx.SimpleGraphicEngine(1) end, "Error in " .. E .. "SimpleGraphicEngine expected 0..0 args, got 1" },
	{ function() engine:SetDepthTest(1) end, "Error in " .. E .. "SetDepthTest (arg 2), expected 'bool' got 'number'" },
	{ function() engine:Line(0, 0, 0, 1, 1, 1, white) end, "Error in " .. E .. "Line expected 9..9 args, got 8" },
	{ function() engine:Line(0, 0, 0, 1, 1, 1, white, "red") end, "(arg 9)" },
	{ function() engine:Text(0, 0, 0, "a", white, nil) end,
		"Error in " .. E .. "Text (arg 7), expected 'vx::render::RasterFont *' got 'nil'" },
	{ function() engine:Text(0, 0, 0, "a", white, nil, 1, 2) end,
		"Wrong arguments for overloaded function 'SimpleGraphicEngine_Text'\n" ..
		"  Possible C/C++ prototypes are:\n" ..
		"    vx::render::SimpleGraphicEngine::Text(float,float,float,char const *,vx::Color const &,vx::render::RasterFont *,float)\n" ..
		"    vx::render::SimpleGraphicEngine::Text(float,float,float,char const *,vx::Color const &,vx::render::RasterFont *)\n" },
	{ function() engine:Geometry(0, 0, 0, 0, 0, 0, 1, 1, 1, nil) end, "(arg 11), expected 'vx::render::Geometry *' got 'nil'" },
	{ function() engine.GetBlendMode(nil) end, "(arg 1), expected 'vx::render::SimpleGraphicEngine" },
	{ function() engine:Flush(nil) end, "Error in " .. E .. "Flush (arg 2), expected 'vx::render::RenderSystem &' got 'nil'" },
	-- Debug shapes.
	{ function() vx.DrawCross(nil, 1, { vx.Vector3() }, 1, white) end,
		"Error in vx::render::DrawCross (arg 1), expected 'vx::render::RenderSystem *' got 'nil'" },
	{ function() vx.DrawCross(nil, -1, {}, 1, white) end, "number must not be negative" },
	{ function() vx.DrawCross(nil, 2, { vx.Vector3() }, 1, white) end, "the table holds 1 entries but the count needs 2" },
	{ function() vx.DrawCross(nil, 1, { 1 }, 1, white) end, "Table element 1 type is not Vector3 but number" },
	{ function() vx.DrawMinMax(nil, 2, { vx.MinMax() }, white) end, "the table holds 1 entries but the count needs 2" },
	{ function() vx.DrawMinMax(nil, 1, 5, white) end, "Expected a table of MinMax, got number" },
	{ function() vx.DrawFrustum(rs, nil, white) end, "(arg 2), expected 'vx::Frustum const &' got 'nil'" },
	{ function() vx.DrawFilledOBB(rs, nil, white) end, "(arg 2), expected 'vx::OBB const &' got 'nil'" },
	{ function() vx.DrawCube(nil, { 0, 0, 0 }, 1, white) end, "(arg 1), expected 'vx::render::RenderSystem &' got 'nil'" },
	{ function() vx.DrawSquare(nil, { 0, 0, 0 }, 1) end, "(arg 1), expected 'vx::render::RenderSystem &' got 'nil'" },
	{ function() vx.DrawCube(nil, { 0, 0, 0 }, 1) end, "expected 4..4 args, got 3" },
}, function(case)
	check.raises(case[2], case[1])
end)

-- Drawn through an initialised render system: debug shapes at once, the engine on Flush.
local renderer = vx.EglRenderer()
check.equal(renderer:Open(64, 64), true)
rs:Initialize(renderer)
check.cases({
	function() vx.DrawCross(rs, 2, { vx.Vector3(), vx.Vector3(1, 1, 1) }, 0.5, white) end,
	function() vx.DrawCross(rs, 0, {}, 0.5, white) end,
	function() vx.DrawMinMax(rs, 1, { vx.MinMax() }, white) end,
	function() vx.DrawCube(rs, { 0, 0, 0 }, 1, white) end,
	function() vx.DrawSquare(rs, vx.Vector3(), 1) end,
	function() engine:Flush(rs) end,
	function() engine:Flush(rs) end,
}, function(case)
	check.succeeds(case)
end)
rs:Free()
renderer:Close()
