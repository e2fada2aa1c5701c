-- Every GpuRenderer method and the module function DrawBuffers on an open renderer, with every
-- count of arguments drawn from awkward values: numbers at the edges, texts, tables, nil, boxes of
-- the renderer's own classes and of others. A call may refuse with a Lua error; it must never
-- crash or read outside what the script gave it. Then draws whose indices reach past the vertex
-- buffer, and a capture of a viewport far larger than the window.
local check = require("support.assertions")

local renderer = vx.EglRenderer()
check.equal(renderer:Open(16, 16), true, "opens")
local window = renderer:GetDefaultOutputWindow()
local blob = vx.BinaryBlob()
for i = 1, 9 do blob:WriteFloat(i) end
local layout = vx.VertexLayout()
layout:AddAttribute(vx.VertexAttribute_Position, 3, vx.ValueFloat)
layout:End()
local shader = renderer:LoadShader("plain.isl",
	"variant { vertex { source %{ %out.position% = vec4(vPosition, 1.0); %} } pixel { source %{ %out.color% = vec4(1.0); %} } }")

local function pool()
	return {
		false, true, 0, 1, -1, 0.5, 0 / 0, 1 / 0, -1 / 0, 2 ^ 16, 2 ^ 31, 2 ^ 32 + 3, -2 ^ 31 - 1, 2 ^ 64, 1e300,
		"", "12", "text", {}, { 1, 2, 3 }, { 1, 2, 3, 4 }, print,
		renderer, window, window:GetHandle(), blob, layout, shader, vx.Picture(), vx.Picture(4, 4, vx.Picture_RGBA8),
		renderer:NewBuffer(blob, vx.GpuBuffer_Vertex), renderer:NewBuffer(), vx.CoreShader(), vx.GpuHardwareInfo(),
		vx.Vector3(1, 2, 3), vx.Vector2(1, 2), vx.fRect(0, 0, 8, 8), vx.iRect(0, 0, 8, 8), vx.Matrix4(), vx.Matrix3(),
		vx.Color(1, 0, 0, 1), vx.GpuShaderList(),
	}
end

-- Calls that would end the walk rather than answer: a window the size of the largest numbers
-- takes the machine's memory, closing leaves nothing to walk, and a disowned renderer is no
-- longer the script's.
local skipped = { Open = true, NewOutputWindow = true, Close = true, FreeOutputWindow = true, __disown = true }
local fn = getmetatable(vx.GpuRenderer)[".instance"][".fn"]
local methods = {}
for name, f in pairs(fn) do
	if type(f) == "function" and not skipped[name] then methods[#methods + 1] = name end
end
table.sort(methods)
check.equal(#methods > 60, true, "the methods were found")

local calls = 0
local function walk(f, most, first)
	local values = pool()
	local size = #values
	for n = 0, most do
		for i = 1, size do
			local args = { first }
			for j = 2, n do args[j] = values[(i + j * 7) % size + 1] end
			pcall(f, unpack(args, 1, math.max(n, 1)))
			calls = calls + 1
		end
	end
	collectgarbage()
end
for _, name in ipairs(methods) do
	walk(fn[name], 9, renderer)
	-- The walk may have changed the current output window or states; put them back.
	renderer:SetOutputWindow()
	renderer:ClearClippingRect()
end
walk(vx.DrawBuffers, 7, renderer)
check.equal(calls > 1000, true, "walked")

-- Indices past the vertex buffer, and a huge vertex index, draw without reading past it.
renderer:SetViewport(vx.fRect(0, 0, 16, 16))
renderer:SetShader(shader)
local indices = vx.BinaryBlob()
for _, i in ipairs({ 0, 1, 65535, 2, 40000, 1 }) do indices:WriteUnsignedShort(i) end
local index_buffer = renderer:NewBuffer(indices, vx.GpuBuffer_Index)
local vertex_buffer = renderer:NewBuffer(blob, vx.GpuBuffer_Vertex)
vx.DrawBuffers(renderer, 6, index_buffer, vertex_buffer, layout)
renderer:ShowFrame()

-- A capture of a viewport larger than any picture.
renderer:SetViewport(vx.fRect(0, 0, 100000, 70000))
local picture = vx.Picture()
renderer:CaptureFramebuffer(picture)
check.equal(picture:GetWidth() <= 65535, true, "the picture holds what was read")
renderer:Close()
print("GpuRenderer answers awkward arguments: " .. calls .. " calls")
