-- Render targets from Lua on the offscreen driver: made, given colour and depth textures, bound,
-- checked, cleared, drawn into, copied between and read back as blue, green, red, alpha bytes
-- with the bottom row first. Cleared colours are exact bytes.
local check = require("support.assertions")

local size = 8
local renderer = vx.EglRenderer()
check.equal(renderer:Open(16, 16), true, "opens on the offscreen driver")
renderer:SetDefaultStates()
renderer:EnableCulling(false)
renderer:SetViewport(vx.fRect(0, 0, size, size))

local T = vx.GpuTexture
local drawable = T.IsRenderTarget + T.IsShaderResource
local function colour_texture(name) return renderer:NewTexture(name, size, size, T.RGBA8, T.NoAA, drawable, false) end

local function new_target(texture)
	local target = renderer:NewRenderTarget()
	check.equal(renderer:CreateRenderTarget(target), true, "created")
	renderer:SetRenderTargetColorTexture(target, texture)
	return target
end

-- The bytes of a blob as a list of numbers.
local function bytes_of(blob)
	local list = {}
	for i = 0, blob:GetDataSize() - 1 do list[#list + 1] = blob:ReadUnsignedByteAt(i) end
	return list
end
local function repeated(pixel, count)
	local list = {}
	for _ = 1, count do for _, b in ipairs(pixel) do list[#list + 1] = b end end
	return list
end
local function joined(...)
	local list = {}
	for _, part in ipairs({ ... }) do for _, b in ipairs(part) do list[#list + 1] = b end end
	return list
end

-- A new target holds the one reference the script has.
local target = renderer:NewRenderTarget()
check.contains(tostring(target), "RenderTarget", "made")
check.equal(target:get_refcount(), 1, "the script holds the one reference")
check.equal(renderer:GetRenderTarget(), nil, "the window is the target at first")

-- Cleared red (alpha 0.2) with a green bottom row: the read-back starts with the bottom row, and
-- each pixel is blue, green, red, alpha.
local colour = colour_texture("colour")
check.equal(renderer:CreateRenderTarget(target), true, "created")
renderer:SetRenderTargetColorTexture(target, colour)
renderer:SetRenderTarget(target)
check.equal(renderer:CheckRenderTarget(), true, "complete with a colour texture")
check.equal(renderer:GetRenderTarget():get_refcount(), 3, "held by the script, the renderer and the result")
renderer:Clear({ 1, 0, 0, 0.2 })
renderer:SetClippingRect(vx.fRect(0, 0, size, 1))
renderer:Clear({ 0, 1, 0, 1 })
renderer:ClearClippingRect()
renderer:SetRenderTarget()
check.equal(renderer:GetRenderTarget(), nil, "no argument is the window again")

local red, green = { 0, 0, 255, 51 }, { 0, 255, 0, 255 }
local pixels = vx.BinaryBlob()
renderer:ReadRenderTargetColorPixels(target, pixels, vx.iRect(0, 0, size, size))
check.equal(pixels:GetCursor(), 0, "the blob is read from its start")
check.equal(bytes_of(pixels), joined(repeated(green, size), repeated(red, size * (size - 1))), "bottom row first")
-- The renderer records the read target as current, while GL draws where it drew before.
check.equal(swig_equals(renderer:GetRenderTarget(), target), true, "the read target is recorded as current")
renderer:SetRenderTarget()

-- A sub-rectangle, into a blob that held other bytes: it holds exactly the rectangle's.
renderer:ReadRenderTargetColorPixels(target, pixels, vx.iRect(1, 0, 3, 2))
check.equal(bytes_of(pixels), joined(green, green, red, red), "two by two from the bottom row")

-- Into a picture: it becomes a BGRA8 picture of the rectangle.
local picture = vx.Picture()
renderer:ReadRenderTargetColorPixels(target, picture, vx.iRect(0, 0, 2, 3))
check.equal({ picture:GetWidth(), picture:GetHeight(), picture:GetFormat() }, { 2, 3, vx.Picture_BGRA8 },
	"picture of the rectangle")
check.equal(picture:GetData(), joined(repeated(green, 2), repeated(red, 4)), "picture bytes")

-- What reads nothing leaves the blob as it was.
check.cases({
	{ name = "an empty rectangle", target = target, rect = vx.iRect(2, 2, 2, 5) },
	{ name = "a reversed rectangle", target = target, rect = vx.iRect(4, 4, 1, 1) },
	{ name = "a rectangle past any frame buffer", target = target, rect = vx.iRect(0, 0, 2 ^ 31 - 1, 2 ^ 31 - 1) },
	{ name = "no target", target = nil, rect = vx.iRect(0, 0, 2, 2) },
	{ name = "a rectangle past the texture", target = target, rect = vx.iRect(0, 0, size + 1, size) },
	{ name = "a rectangle below the texture", target = target, rect = vx.iRect(0, -1, 2, 2) },
	{ name = "a target without colour", target = renderer:NewRenderTarget(), rect = vx.iRect(0, 0, 1, 1) },
}, function(case)
	local blob = vx.BinaryBlob()
	blob:WriteUnsignedInt(7)
	renderer:ReadRenderTargetColorPixels(case.target, blob, case.rect)
	check.equal(blob:GetDataSize(), 4, case.name)
end)
renderer:ReadRenderTargetColorPixels(target, nil, vx.iRect(0, 0, 2, 2))

-- Drawing into the target, then reading its texture back through a picture (top row first).
local shader = renderer:LoadShader("flat.isl", [[
in { vec4 u_color; }
variant {
	vertex { source %{ %out.position% = vec4(vPosition, 1.0); %} }
	pixel { source %{ %out.color% = u_color; %} }
}]])
check.equal(renderer:SetShader(shader), true, "the shader is current")
renderer:SetRenderTarget(target)
renderer:Clear({ 0, 0, 0, 1 })
renderer:SetShaderFloat4("u_color", 0, 0, 1, 1)
renderer:Quad({ -1, -1, 0 }, { 1, -1, 0 }, { 1, 1, 0 }, { -1, 1, 0 }, vx.Vector2(0, 0), vx.Vector2(1, 0),
	vx.Vector2(1, 1), vx.Vector2(0, 1))
renderer:SetRenderTarget(nil)
local captured = vx.Picture()
check.equal(renderer:CaptureTexture(colour, captured), true, "the texture is captured")
check.equal(captured:GetData(), repeated({ 0, 0, 255, 255 }, size * size), "drawn blue everywhere")

-- Copies between targets: colour only where asked.
local other_texture = colour_texture("other")
local other = new_target(other_texture)
renderer:SetRenderTarget(other)
renderer:Clear({ 1, 1, 1, 1 })
renderer:SetRenderTarget()
renderer:BlitRenderTarget(target, other, vx.iRect(0, 0, 2, 2), vx.iRect(0, 0, 2, 2), false, false)
renderer:ReadRenderTargetColorPixels(other, pixels, vx.iRect(0, 0, 1, 1))
check.equal(bytes_of(pixels), { 255, 255, 255, 255 }, "nothing copied without colour or depth")
renderer:BlitRenderTarget(target, other, vx.iRect(0, 0, 2, 2), vx.iRect(0, 0, 2, 2))
renderer:ReadRenderTargetColorPixels(other, pixels, vx.iRect(0, 0, 3, 1))
check.equal(bytes_of(pixels), joined(repeated({ 255, 0, 0, 255 }, 2), { 255, 255, 255, 255 }),
	"the copied square is blue, the rest stays white")
check.equal(swig_equals(renderer:GetRenderTarget(), other), true, "the copy's destination is recorded as current")
renderer:SetRenderTarget()

-- Several colour textures from a table; counts past the eight slots are clamped.
local many = new_target(colour_texture("a"))
local second = colour_texture("b")
renderer:SetRenderTargetColorTexture(many, { colour_texture("a2"), second }, 2)
renderer:SetRenderTarget(many)
check.equal(renderer:CheckRenderTarget(), true, "two colour textures")
renderer:Clear({ 0, 1, 1, 1 })
renderer:SetRenderTarget()
check.equal(renderer:CaptureTexture(second, captured), true, "second texture captured")
check.equal(captured:GetData(), repeated({ 0, 255, 255, 255 }, size * size), "the clear reached the second")
renderer:SetRenderTargetColorTexture(many, { colour_texture("c") }, 2 ^ 40)
renderer:SetRenderTarget(many)
check.equal(renderer:CheckRenderTarget(), true, "a huge count reads the eight slots only")
renderer:SetRenderTargetColorTexture(many, nil, 5)
renderer:SetRenderTarget()

-- A target without attachments is incomplete and says so.
local empty = renderer:NewRenderTarget()
check.equal(renderer:CreateRenderTarget(empty), true, "created")
renderer:SetRenderTargetColorTexture(empty, { nil, nil }, 2)
renderer:SetRenderTarget(empty)
check.equal(renderer:CheckRenderTarget(), false, "no attachment: incomplete")
renderer:SetRenderTarget()
check.equal(renderer:CreateRenderTarget(nil), false, "no target, nothing created")
renderer:FreeRenderTarget(nil)
renderer:FreeRenderTarget(empty)
renderer:SetRenderTargetDepthTexture(target, nil)

-- Wrong arguments.
local rect = vx.iRect(0, 0, 1, 1)
check.cases({
	{ name = "SetRenderTarget with two", call = function() renderer:SetRenderTarget(target, target) end,
		message = "Wrong arguments for overloaded function 'GpuRenderer_SetRenderTarget'\n" ..
			"  Possible C/C++ prototypes are:\n" ..
			"    vx::gpu::Renderer::SetRenderTarget(vx::gpu::RenderTarget *)\n" ..
			"    vx::gpu::Renderer::SetRenderTarget()\n" },
	{ name = "SetRenderTargetColorTexture with one", call = function() renderer:SetRenderTargetColorTexture(target) end,
		message = "Wrong arguments for overloaded function 'GpuRenderer_SetRenderTargetColorTexture'\n" ..
			"  Possible C/C++ prototypes are:\n" ..
			"    vx::gpu::Renderer::SetRenderTargetColorTexture(vx::gpu::RenderTarget *,vx::gpu::Texture *)\n" ..
			"    vx::gpu::Renderer::SetRenderTargetColorTexture(vx::gpu::RenderTarget *,vx::gpu::Texture *[],uint)\n" },
	{ name = "BlitRenderTarget with three", call = function() renderer:BlitRenderTarget(target, other, rect) end,
		message = "Wrong arguments for overloaded function 'GpuRenderer_BlitRenderTarget'\n" ..
			"  Possible C/C++ prototypes are:\n" ..
			"    vx::gpu::Renderer::BlitRenderTarget(vx::gpu::RenderTarget *,vx::gpu::RenderTarget *,vx::iRect const &,vx::iRect const &,bool,bool)\n" ..
			"    vx::gpu::Renderer::BlitRenderTarget(vx::gpu::RenderTarget *,vx::gpu::RenderTarget *,vx::iRect const &,vx::iRect const &,bool)\n" ..
			"    vx::gpu::Renderer::BlitRenderTarget(vx::gpu::RenderTarget *,vx::gpu::RenderTarget *,vx::iRect const &,vx::iRect const &)\n" },
	{ name = "NewRenderTarget with one", call = function() renderer:NewRenderTarget(1) end,
		message = "Error in vx::gpu::Renderer::NewRenderTarget expected 1..1 args, got 2" },
	{ name = "a texture as target", call = function() renderer:CreateRenderTarget(colour) end,
		message = "Error in GpuRenderer_CreateRenderTarget (arg 2), expected 'vx::gpu::RenderTarget *' got 'vx::gpu::Texture *'" },
	{ name = "text as target", call = function() renderer:FreeRenderTarget("target") end,
		message = "Error in vx::gpu::Renderer::FreeRenderTarget (arg 2), expected 'vx::gpu::RenderTarget *' got 'string'" },
	{ name = "a number as colour", call = function() renderer:BlitRenderTarget(target, other, rect, rect, 1) end,
		message = "Error in vx::gpu::Renderer::BlitRenderTarget (arg 6), expected 'bool' got 'number'" },
	{ name = "nil rectangle", call = function() renderer:BlitRenderTarget(target, other, nil, rect) end,
		message = "Error in vx::gpu::Renderer::BlitRenderTarget (arg 4), expected 'vx::iRect const &' got 'nil'" },
	{ name = "negative count", call = function() renderer:SetRenderTargetColorTexture(target, {}, -1) end,
		message = "number must not be negative" },
	{ name = "a texture list of text", call = function() renderer:SetRenderTargetColorTexture(target, "a", 1) end,
		message = "Error in vx::gpu::Renderer::SetRenderTargetColorTexture (arg 3), expected 'vx::gpu::Texture *[]' got 'string'" },
	{ name = "a target inside the texture list",
		call = function() renderer:SetRenderTargetColorTexture(target, { colour, target }, 2) end,
		message = "Error in GpuRenderer_SetRenderTargetColorTexture (arg 3), expected 'vx::gpu::Texture *' got 'table'" },
	{ name = "pixels into a vector", call = function() renderer:ReadRenderTargetColorPixels(target, vx.Vector3(), rect) end,
		message = "Error in GpuRenderer_ReadRenderTargetColorPixels, expected a void* at argument number 3\n" },
	{ name = "pixels into text", call = function() renderer:ReadRenderTargetColorPixels(target, "x", rect) end,
		message = "Error in vx::gpu::Renderer::ReadRenderTargetColorPixels (arg 3), expected 'void *' got 'string'" },
	{ name = "nil renderer", call = function() renderer.CheckRenderTarget(nil) end,
		message = "Error in vx::gpu::Renderer::CheckRenderTarget (arg 1), expected 'vx::gpu::Renderer *' got 'nil'" },
	{ name = "pixels with a nil rectangle", call = function() renderer:ReadRenderTargetColorPixels(target, pixels, nil) end,
		message = "Error in vx::gpu::Renderer::ReadRenderTargetColorPixels (arg 4), expected 'vx::iRect const &' got 'nil'" },
}, function(case) check.raises_exactly(case.message, case.call) end)

renderer:Close()
print("Render targets: made, cleared, drawn into, copied and read back")
