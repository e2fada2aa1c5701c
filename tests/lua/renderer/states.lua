-- GpuRenderer's states, clipping, viewport and matrices from Lua, and the module function
-- DrawBuffers: what the getters hand back, the overloads and their defaults, and the errors of
-- wrong arguments (which change nothing).
local check = require("support.assertions")

local renderer = vx.EglRenderer()
check.equal(renderer:Open(32, 32), true, "opens")

-- Viewport, aspect ratio and clipping rectangle come back as new values.
renderer:SetViewport(vx.fRect(0, 0, 1280, 720))
local viewport = renderer:GetViewport()
check.equal({ viewport.sx, viewport.sy, viewport.ex, viewport.ey }, { 0, 0, 1280, 720 }, "viewport")
viewport.ex = 5
check.equal(renderer:GetViewport().ex, 1280, "the viewport is a copy")
local aspect = renderer:GetAspectRatio()
check.near(aspect, { x = 1280 / 720, y = 1 }, "aspect ratio", 1e-6)
renderer:SetClippingRect(vx.fRect(1, 2, 3, 4))
local clip = renderer:GetClippingRect()
check.equal({ clip.sx, clip.sy, clip.ex, clip.ey }, { 1, 2, 3, 4 }, "clipping rectangle")
renderer:ClearClippingRect()

-- The projection matrix comes back as a new Matrix44.
local projection = vx.Matrix44()
projection:SetRow(0, vx.Vector4(3, 0, 0, 0))
renderer:SetProjectionMatrix(projection)
local read = renderer:GetProjectionMatrix()
check.equal(read:GetRow(0).x, 3, "projection")
read:SetRow(0, vx.Vector4(1, 0, 0, 0))
check.equal(renderer:GetProjectionMatrix():GetRow(0).x, 3, "the projection is a copy")
check.equal(renderer:GetClippingRect().sx, -1, "cleared clipping starts at -1")

-- Matrices: each getter returns a copy of what the setter stored, and the inverse kept with it.
local view = vx.Matrix4.TranslationMatrix(vx.Vector3(1, 2, 3))
renderer:SetViewMatrix(view)
local first, second = renderer:GetViewMatrix(), renderer:GetViewMatrix()
check.equal(first == view, true, "the view matrix set")
check.equal(swig_equals(first, second), false, "two calls give two values")
first:SetTranslation(vx.Vector3(9, 9, 9))
check.equal(second == view and renderer:GetViewMatrix() == view, true, "changing a copy changes nothing else")
check.near(renderer:GetInverseViewMatrix():GetTranslation(), { x = -1, y = -2, z = -3 }, "inverse view")
local world = vx.Matrix4.TranslationMatrix(vx.Vector3(-4, 0, 8))
renderer:SetWorldMatrix(world)
check.equal(renderer:GetWorldMatrix() == world, true, "the world matrix set")
check.near(renderer:GetInverseWorldMatrix():GetTranslation(), { x = 4, y = 0, z = -8 }, "inverse world")
renderer:SetIdentityMatrices()
check.equal(renderer:GetViewMatrix() == vx.Matrix4.Identity and renderer:GetWorldMatrix() == vx.Matrix4.Identity,
	true, "identity matrices")
renderer:SetWorldMatrix(world)
renderer:Set2DMatrices()
check.equal(renderer:GetWorldMatrix() == vx.Matrix4.Identity, true, "2D matrices reset the world matrix")
renderer:SetWorldMatrix(world)
renderer:Set2DMatrices(false)
check.equal(renderer:GetWorldMatrix() == vx.Matrix4.Identity, true, "with either orientation")

-- Every state setter takes its values; none draws or answers.
check.cases({
	{ "EnableAlphaToCoverage", true }, { "EnableBlending", false }, { "EnableCulling", true },
	{ "EnableDepthTest", true }, { "EnableDepthWrite", false },
	{ "SetBlendFunc", vx.GpuRenderer_BlendSrcAlpha, vx.GpuRenderer_BlendOneMinusSrcAlpha },
	{ "SetCullFunc", vx.GpuRenderer_CullBack }, { "SetDepthFunc", vx.GpuRenderer_DepthLessEqual },
	{ "SetFillMode", vx.GpuRenderer_FillWireframe }, { "SetColorMask", true, false, true, false },
	{ "SetPolygonDepthOffset", 1.5, -2 }, { "SetDefaultStates" }, { "SetVSync", false },
	-- Values past an enumeration's end have no meaning for the renderer, which ignores them.
	{ "SetDepthFunc", vx.GpuRenderer_DepthFuncLast }, { "SetBlendFunc", 300, -1 },
	{ "SetFillMode", 1e9 }, { "SetCullFunc", -7 },
	{ "DrawFrame" }, { "ShowFrame" },
}, function(case)
	check.equal(select("#", renderer[case[1]](renderer, unpack(case, 2))), 0, case[1] .. " answers nothing")
end)

local rect = vx.fRect(0, 0, 1, 1)
local m = vx.Matrix4()
local uv = vx.Vector2()
local corner = vx.Vector3()
local prototypes = {
	clear = "Wrong arguments for overloaded function 'GpuRenderer_Clear'\n  Possible C/C++ prototypes are:\n" ..
		"    vx::gpu::Renderer::Clear(vx::Color,float,vx::gpu::Renderer::ClearFunction)\n" ..
		"    vx::gpu::Renderer::Clear(vx::Color,float)\n    vx::gpu::Renderer::Clear(vx::Color)\n",
	set2d = "Wrong arguments for overloaded function 'GpuRenderer_Set2DMatrices'\n" ..
		"  Possible C/C++ prototypes are:\n    vx::gpu::Renderer::Set2DMatrices(bool)\n" ..
		"    vx::gpu::Renderer::Set2DMatrices()\n",
	draw = "Wrong arguments for overloaded function 'DrawBuffers'\n  Possible C/C++ prototypes are:\n" ..
		"    vx::gpu::DrawBuffers(vx::gpu::Renderer &,uint,vx::gpu::Buffer *,vx::gpu::Buffer *," ..
		"vx::gpu::VertexLayout &,vx::gpu::ValueType,vx::gpu::PrimitiveType)\n" ..
		"    vx::gpu::DrawBuffers(vx::gpu::Renderer &,uint,vx::gpu::Buffer *,vx::gpu::Buffer *," ..
		"vx::gpu::VertexLayout &,vx::gpu::ValueType)\n" ..
		"    vx::gpu::DrawBuffers(vx::gpu::Renderer &,uint,vx::gpu::Buffer *,vx::gpu::Buffer *," ..
		"vx::gpu::VertexLayout &)\n",
}
local layout = vx.VertexLayout()
check.cases({
	{ name = "Clear with two numbers", call = function() renderer:Clear({ 1, 0 }) end,
		message = "Error in GpuRenderer_Clear (arg 2), expected 'vx::Color' got 'table'" },
	{ name = "Clear with nil", call = function() renderer:Clear(nil) end,
		message = "Error in GpuRenderer_Clear (arg 2), expected 'vx::Color' got 'nil'" },
	{ name = "Clear with text", call = function() renderer:Clear("red") end,
		message = "Error in GpuRenderer_Clear (arg 2), expected 'vx::Color' got 'string'" },
	{ name = "Clear with four", call = function() renderer:Clear({ 1, 0, 0 }, 1, 2, 3) end, message = prototypes.clear },
	{ name = "Clear with none", call = function() renderer:Clear() end, message = prototypes.clear },
	{ name = "Clear with a wrong depth", call = function() renderer:Clear({ 1, 0, 0 }, {}) end,
		message = "Error in vx::gpu::Renderer::Clear (arg 3), expected 'float' got 'table'" },
	{ name = "Quad with a nil corner", call = function() renderer:Quad(nil, corner, corner, corner, uv, uv, uv, uv) end,
		message = "Error in GpuRenderer_Quad (arg 2), expected 'vx::Vector3 const &' got 'nil'" },
	{ name = "Quad with a short corner", call = function() renderer:Quad(corner, corner, corner, { 1, 2 }, uv, uv, uv, uv) end,
		message = "Error in GpuRenderer_Quad (arg 5), expected 'vx::Vector3 const &' got 'table'" },
	{ name = "Quad with a table uv", call = function() renderer:Quad(corner, corner, corner, corner, uv, uv, uv, { 0, 1 }) end,
		message = "Error in vx::gpu::Renderer::Quad (arg 9), expected 'vx::Vector2 const &' got 'table'" },
	{ name = "EnableBlending with a number", call = function() renderer:EnableBlending(1) end,
		message = "Error in vx::gpu::Renderer::EnableBlending (arg 2), expected 'bool' got 'number'" },
	{ name = "EnableBlending with nil", call = function() renderer:EnableBlending(nil) end,
		message = "Error in vx::gpu::Renderer::EnableBlending (arg 2), expected 'bool' got 'nil'" },
	{ name = "SetViewport with two", call = function() renderer:SetViewport(rect, rect) end,
		message = "Error in vx::gpu::Renderer::SetViewport expected 2..2 args, got 3" },
	{ name = "SetViewport with an iRect", call = function() renderer:SetViewport(vx.iRect(0, 0, 1, 1)) end,
		message = "Error in GpuRenderer_SetViewport (arg 2), expected 'vx::Rect< float > *|vx::fRect *' got 'vx::iRect *|vx::Rect< int > *'" },
	{ name = "SetViewport with a table", call = function() renderer:SetViewport({ 0, 0, 1, 1 }) end,
		message = "Error in vx::gpu::Renderer::SetViewport (arg 2), expected 'vx::fRect const &' got 'table'" },
	{ name = "SetViewMatrix with a rectangle", call = function() renderer:SetViewMatrix(rect) end,
		message = "Error in GpuRenderer_SetViewMatrix (arg 2), expected 'vx::Matrix4 *' got 'vx::Rect< float > *|vx::fRect *'" },
	{ name = "SetProjectionMatrix with a table", call = function() renderer:SetProjectionMatrix({}) end,
		message = "Error in vx::gpu::Renderer::SetProjectionMatrix (arg 2), expected 'vx::Matrix44 const &' got 'table'" },
	{ name = "Set2DMatrices with two", call = function() renderer:Set2DMatrices(true, true) end, message = prototypes.set2d },
	{ name = "GetViewMatrix on nil", call = function() renderer.GetViewMatrix(nil) end,
		message = "Error in vx::gpu::Renderer::GetViewMatrix (arg 1), expected 'vx::gpu::Renderer const *' got 'nil'" },
	{ name = "DrawBuffers with a negative count", call = function() vx.DrawBuffers(renderer, -1, nil, nil, layout) end,
		message = "number must not be negative" },
	{ name = "DrawBuffers with a NaN count", call = function() vx.DrawBuffers(renderer, 0 / 0, nil, nil, layout) end,
		message = "number must not be negative" },
	{ name = "DrawBuffers without a renderer", call = function() vx.DrawBuffers(nil, 3, nil, nil, layout) end,
		message = "Error in vx::gpu::DrawBuffers (arg 1), expected 'vx::gpu::Renderer &' got 'nil'" },
	{ name = "DrawBuffers without a layout", call = function() vx.DrawBuffers(renderer, 3, nil, nil, nil) end,
		message = "Error in vx::gpu::DrawBuffers (arg 5), expected 'vx::gpu::VertexLayout &' got 'nil'" },
	{ name = "DrawBuffers with a layout as buffer", call = function() vx.DrawBuffers(renderer, 3, layout, nil, layout) end,
		message = "Error in DrawBuffers (arg 3), expected 'vx::gpu::Buffer *' got 'vx::gpu::VertexLayout *'" },
	{ name = "DrawBuffers with four", call = function() vx.DrawBuffers(renderer, 3, nil, nil) end, message = prototypes.draw },
}, function(case)
	check.raises_exactly(case.message, case.call)
end)

-- The failed calls left the renderer as it was.
check.equal(renderer:GetViewport().ex, 1280, "viewport unchanged")
check.equal(renderer:GetViewMatrix() == vx.Matrix4.Identity, true, "view unchanged")
renderer:Close()
print("GpuRenderer states, matrices and their errors")
