-- The renderer's resource classes from Lua: vertex layouts, the semantic, texture and buffer
-- constants, the lists, CoreShader, the load state of a GpuResource, and GpuBuffer as the
-- renderer makes, fills, measures and frees it.
local check = require("support.assertions")

-- Constants, on the class and in the module.
local constants = {
	VertexAttribute = { Position = 0, Normal = 1, UV0 = 2, UV1 = 3, UV2 = 4, UV3 = 5, Color0 = 6, Color1 = 7,
		Color2 = 8, Color3 = 9, Tangent = 10, Bitangent = 11, BoneIndex = 12, BoneWeight = 13, LastSemantic = 17 },
	GpuTexture = { RGBA8 = 0, BGRA8 = 1, RGBA16 = 2, RGBAF = 3, Depth = 4, DepthF = 5, R8 = 6, R16 = 7,
		InvalidFormat = 8, NoAA = 0, MSAA2x = 1, MSAA4x = 2, MSAA8x = 3, MSAA16x = 4, AALast = 5,
		IsRenderTarget = 1, IsShaderResource = 2, UsageDefault = 2 },
	GpuBuffer = { Static = 0, Dynamic = 1, Index = 0, Vertex = 1 },
}
for class, list in pairs(constants) do
	for name, value in pairs(list) do
		check.equal(vx[class][name], value, class .. "." .. name)
		check.equal(vx[class .. "_" .. name], value, class .. "_" .. name)
	end
end
check.equal({ vx.ValueByte, vx.ValueUByte, vx.ValueShort, vx.ValueUShort, vx.ValueInt, vx.ValueUInt, vx.ValueFloat,
	vx.ValueHalfFloat, vx.ValueLast, vx.PrimitiveLine, vx.PrimitiveTriangle, vx.PrimitiveLast },
	{ 0, 1, 2, 3, 4, 5, 6, 7, 8, 0, 1, 2 }, "value and primitive types")
-- EglRenderer has no class constants: the renderer's enumerations are GpuRenderer's alone.
local numbers = {}
for name, value in pairs(vx.EglRenderer) do
	if type(value) == "number" then numbers[#numbers + 1] = name end
end
check.equal(numbers, {}, "no constants on EglRenderer")
check.equal({ vx.EglRenderer.CullFront, vx.EglRenderer_CullFront }, {}, "none reached through it")
check.equal({ vx.GpuRenderer.CullBack, vx.GpuRenderer_CullBack, vx.GpuRenderer.ClearAll }, { 1, 1, 65535 },
	"GpuRenderer keeps them")
local shader_types = { "ShaderNoType", "ShaderInt", "ShaderUInt", "ShaderFloat", "ShaderVector2", "ShaderVector3",
	"ShaderVector4", "ShaderMatrix3", "ShaderMatrix4", "ShaderTexture2D", "ShaderTexture3D", "ShaderTextureCube",
	"ShaderTextureShadow" }
for value, name in ipairs(shader_types) do check.equal(vx[name], value - 1, name) end
for value, name in ipairs({ "ShaderDefaultPrecision", "ShaderLowPrecision", "ShaderMediumPrecision",
	"ShaderHighPrecision" }) do
	check.equal(vx[name], value - 1, name)
end

-- Classes made with no arguments, and their count errors.
check.cases({
	{ class = "VertexLayout", name = "vx::gpu::VertexLayout::VertexLayout" },
	{ class = "GpuShaderList", name = "vx::shared_array_list< vx::gpu::Shader * >::shared_array_list" },
	{ class = "GpuTextureList", name = "vx::shared_array_list< vx::gpu::Texture * >::shared_array_list" },
	{ class = "CoreShader", name = "vx::core::Shader::Shader" },
}, function(case)
	check.contains(tostring(vx[case.class]()), case.class, "made")
	check.raises_exactly("Error in " .. case.name .. " expected 0..0 args, got 1", vx[case.class], 1)
end)
check.equal(vx.CoreShader():get_refcount(), 1, "a CoreShader holds one reference")

-- Vertex layouts refuse what they cannot describe by answering false.
local function layout_with(...)
	local layout = vx.VertexLayout()
	for _, attribute in ipairs({ ... }) do layout:AddAttribute(unpack(attribute)) end
	return layout
end
local A = vx.VertexAttribute
check.cases({
	{ name = "a first attribute", layout = layout_with(), add = { A.Position, 3, vx.ValueFloat }, answer = true },
	{ name = "normalised", layout = layout_with(), add = { A.Color0, 4, vx.ValueUByte, true }, answer = true },
	{ name = "text as a number", layout = layout_with(), add = { "1", "3", "6" }, answer = true },
	{ name = "a repeated semantic", layout = layout_with({ A.Position, 3, vx.ValueFloat }),
		add = { A.Position, 2, vx.ValueFloat }, answer = false },
	{ name = "no components", layout = layout_with(), add = { A.Normal, 0, vx.ValueFloat }, answer = false },
	{ name = "five components", layout = layout_with(), add = { A.Normal, 5, vx.ValueFloat }, answer = false },
	{ name = "a count past a byte", layout = layout_with(), add = { A.Normal, 2 ^ 40, vx.ValueFloat }, answer = false },
	{ name = "no value type", layout = layout_with(), add = { A.Normal, 3, vx.ValueLast }, answer = false },
	{ name = "a ninth attribute", layout = layout_with({ A.Position, 1, vx.ValueFloat }, { A.Normal, 1, vx.ValueFloat },
		{ A.UV0, 1, vx.ValueFloat }, { A.UV1, 1, vx.ValueFloat }, { A.UV2, 1, vx.ValueFloat }, { A.UV3, 1, vx.ValueFloat },
		{ A.Color0, 1, vx.ValueFloat }, { A.Color1, 1, vx.ValueFloat }), add = { A.Color2, 1, vx.ValueFloat }, answer = false },
	{ name = "after Clear", layout = (function()
		local layout = layout_with({ A.Position, 3, vx.ValueFloat })
		layout:Clear()
		return layout
	end)(), add = { A.Position, 3, vx.ValueFloat }, answer = true },
}, function(case)
	check.equal(case.layout:AddAttribute(unpack(case.add)), case.answer, case.name)
	case.layout:End()
end)

local layout = vx.VertexLayout()
check.cases({
	{ name = "nil normalize", call = function() layout:AddAttribute(A.Position, 3, vx.ValueFloat, nil) end,
		message = "Error in vx::gpu::VertexLayout::AddAttribute (arg 5), expected 'bool' got 'nil'" },
	{ name = "negative count", call = function() layout:AddAttribute(A.Position, -3, vx.ValueFloat) end,
		message = "number must not be negative" },
	{ name = "no type", call = function() layout:AddAttribute(A.Position, 3) end,
		message = "Wrong arguments for overloaded function 'VertexLayout_AddAttribute'\n" ..
			"  Possible C/C++ prototypes are:\n" ..
			"    vx::gpu::VertexLayout::AddAttribute(vx::core::VertexAttribute::Semantic,uint8_t,vx::gpu::ValueType,bool)\n" ..
			"    vx::gpu::VertexLayout::AddAttribute(vx::core::VertexAttribute::Semantic,uint8_t,vx::gpu::ValueType)\n" },
	{ name = "text semantic", call = function() layout:AddAttribute("position", 3, vx.ValueFloat) end,
		message = "Error in vx::gpu::VertexLayout::AddAttribute (arg 2), expected 'vx::core::VertexAttribute::Semantic' got 'string'" },
	{ name = "nil layout", call = function() layout.End(nil) end,
		message = "Error in vx::gpu::VertexLayout::End (arg 1), expected 'vx::gpu::VertexLayout *' got 'nil'" },
	{ name = "another class", call = function() layout.Clear(vx.CoreShader()) end,
		message = "Error in VertexLayout_Clear (arg 1), expected 'vx::gpu::VertexLayout *' got 'vx::core::Shader *'" },
}, function(case) check.raises_exactly(case.message, case.call) end)
check.equal(layout:AddAttribute(A.Position, 3, vx.ValueFloat), true, "the failed calls added nothing")

-- Buffers, on an open renderer.
local renderer = vx.EglRenderer()
check.equal(renderer:Open(16, 16), true, "opens")
local bytes = vx.BinaryBlob()
for i = 1, 6 do bytes:WriteUnsignedShort(i) end

check.cases({
	{ name = "empty", make = function() return renderer:NewBuffer() end, size = 0 },
	{ name = "of a type", make = function() return renderer:NewBuffer(vx.GpuBuffer_Index) end, size = 0 },
	{ name = "of a type and usage", make = function() return renderer:NewBuffer(vx.GpuBuffer_Vertex, vx.GpuBuffer_Dynamic) end,
		size = 0 },
	{ name = "from a blob", make = function() return renderer:NewBuffer(bytes, vx.GpuBuffer_Index) end, size = 12 },
	{ name = "from a blob with usage",
		make = function() return renderer:NewBuffer(bytes, vx.GpuBuffer_Vertex, vx.GpuBuffer_Dynamic) end, size = 12 },
}, function(case)
	local buffer = case.make()
	check.contains(tostring(buffer), "GpuBuffer", case.name)
	check.equal(buffer:get_refcount(), 1, "the script holds the one reference")
	check.equal(renderer:GetBufferSize(buffer), case.size, case.name)
end)

local buffer = renderer:NewBuffer()
check.equal(renderer:CreateBuffer(buffer, bytes, vx.GpuBuffer_Vertex), true, "created with the default usage")
check.equal(renderer:GetBufferSize(buffer), 12, "holds the blob")
check.equal(renderer:CreateBuffer(buffer, vx.BinaryBlob(), vx.GpuBuffer_Vertex, vx.GpuBuffer_Dynamic) ~= nil, true,
	"an empty blob answers")
check.equal(renderer:CreateBuffer(nil, bytes, vx.GpuBuffer_Vertex), false, "no buffer, nothing created")
check.equal(renderer:GetBufferSize(nil), 0, "no buffer measures 0")
renderer:FreeBuffer(buffer)
check.equal(renderer:GetBufferSize(buffer), 0, "freed")
renderer:FreeBuffer(nil)
check.cases({
	{ name = "CreateBuffer with two", call = function() renderer:CreateBuffer(buffer, bytes) end,
		message = "Wrong arguments for overloaded function 'GpuRenderer_CreateBuffer'\n" ..
			"  Possible C/C++ prototypes are:\n" ..
			"    vx::gpu::Renderer::CreateBuffer(vx::gpu::Buffer *,vx::BinaryBlob const &,vx::gpu::Buffer::Type,vx::gpu::Buffer::Usage)\n" ..
			"    vx::gpu::Renderer::CreateBuffer(vx::gpu::Buffer *,vx::BinaryBlob const &,vx::gpu::Buffer::Type)\n" },
	{ name = "NewBuffer with four", call = function() renderer:NewBuffer(bytes, 1, 0, 0) end,
		message = "Wrong arguments for overloaded function 'GpuRenderer_NewBuffer'\n" ..
			"  Possible C/C++ prototypes are:\n" ..
			"    vx::gpu::Renderer::NewBuffer()\n" ..
			"    vx::gpu::Renderer::NewBuffer(vx::gpu::Buffer::Type,vx::gpu::Buffer::Usage)\n" ..
			"    vx::gpu::Renderer::NewBuffer(vx::gpu::Buffer::Type)\n" ..
			"    vx::gpu::Renderer::NewBuffer(vx::BinaryBlob const &,vx::gpu::Buffer::Type,vx::gpu::Buffer::Usage)\n" ..
			"    vx::gpu::Renderer::NewBuffer(vx::BinaryBlob const &,vx::gpu::Buffer::Type)\n" },
	{ name = "NewBuffer with a layout", call = function() renderer:NewBuffer(layout, 1) end,
		message = "Error in vx::gpu::Renderer::NewBuffer (arg 2), expected 'vx::gpu::Buffer::Type' got 'vx::gpu::VertexLayout *'" },
	{ name = "GetBufferSize of text", call = function() renderer:GetBufferSize("buffer") end,
		message = "Error in vx::gpu::Renderer::GetBufferSize (arg 2), expected 'vx::gpu::Buffer *' got 'string'" },
	{ name = "CreateBuffer from nil", call = function() renderer:CreateBuffer(buffer, nil, 1) end,
		message = "Error in vx::gpu::Renderer::CreateBuffer (arg 3), expected 'vx::BinaryBlob const &' got 'nil'" },
}, function(case) check.raises_exactly(case.message, case.call) end)

-- A resource's load state: a shader whose text does not parse ends failed.
local broken = renderer:LoadShader("broken.isl", "variant { vertex {")
check.contains(tostring(broken), "GpuShader", "the loaded shader")
check.equal(broken:GetName(), "broken.isl", "name")
check.equal({ broken:IsReady(), broken:IsFailed() }, { true, true }, "failed: ready and failed")
broken:SetNotReady()
check.equal({ broken:IsReady(), broken:IsFailed() }, { false, false }, "not ready again")
broken:SetNotReady()
check.equal(broken:IsReady(), false, "stays not ready")
check.raises_exactly("Error in vx::gpu::Resource::GetName (arg 1), expected 'vx::gpu::Resource const *' got 'nil'",
	broken.GetName, nil)
check.raises_exactly("Error in GpuResource_IsReady (arg 1), expected 'vx::gpu::Resource *' got 'vx::gpu::Buffer *'",
	broken.IsReady, renderer:NewBuffer())
renderer:Close()
print("Renderer resources, vertex layouts, lists and buffers")
