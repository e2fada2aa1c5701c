-- GpuRenderer draws on the offscreen driver and the shown frame is read back through a Picture:
-- a cleared frame, triangles from index and vertex buffers with a shader written in the engine's
-- language, and a full-screen quad cut by the clipping rectangle. Cleared colours are exact bytes;
-- drawn pixels are checked away from triangle edges, where rasterisers may differ.
local check = require("support.assertions")

local size = 32
local renderer = vx.EglRenderer()
check.equal(renderer:Open(size, size), true, "opens on the offscreen driver")
renderer:SetViewport(vx.fRect(0, 0, size, size))
renderer:SetDefaultStates()
-- The default states cull front faces, which are counter-clockwise: draw both sides.
renderer:EnableCulling(false)

local exact = 0.5 / 255
local red, green, blue, black = { 1, 0, 0, 1 }, { 0, 1, 0, 1 }, { 0, 0, 1, 1 }, { 0, 0, 0, 1 }

local function shown()
	renderer:ShowFrame()
	local picture = vx.Picture()
	check.equal(renderer:CaptureFramebuffer(picture), true, "captures the shown frame")
	check.equal(picture:GetWidth(), size, "picture width")
	check.equal(picture:GetHeight(), size, "picture height")
	return picture
end

-- Each point {x, y, colour}, in picture coordinates (top row first).
local function expect(picture, points, what)
	for _, point in ipairs(points) do
		local c = point[3]
		check.near(picture:GetPixelRGBA(point[1], point[2]), { x = c[1], y = c[2], z = c[3], w = c[4] },
			what .. " at " .. point[1] .. "," .. point[2], exact)
	end
end

local corners = { { 0, 0 }, { size - 1, 0 }, { 0, size - 1 }, { size - 1, size - 1 }, { size / 2, size / 2 } }
local function everywhere(colour)
	local points = {}
	for _, c in ipairs(corners) do points[#points + 1] = { c[1], c[2], colour } end
	return points
end

-- Clearing: the colour forms and the flags.
check.cases({
	{ name = "a Color", clear = function() renderer:Clear(vx.Color(0, 0, 1, 1)) end, colour = blue },
	{ name = "three numbers take alpha 1", clear = function() renderer:Clear({ 1, 0, 0 }) end, colour = red },
	{ name = "colour and depth", clear = function() renderer:Clear({ 0, 1, 0, 1 }, 1) end, colour = green },
	{ name = "depth given as text", clear = function() renderer:Clear({ 0, 0, 0, 1 }, "0.5") end, colour = black },
	{ name = "all flags", clear = function() renderer:Clear({ 0, 0, 1, 1 }, 1, vx.GpuRenderer_ClearAll) end,
		colour = blue },
}, function(case)
	case.clear()
	expect(shown(), everywhere(case.colour), case.name)
end)

-- Clearing the depth alone leaves the colour of the frame.
renderer:Clear(red)
renderer:Clear(green, 1, vx.GpuRenderer.ClearDepth)
expect(shown(), everywhere(red), "depth-only clear")

-- A shader in the engine's language; its colour is a variable set by name.
local shader = renderer:LoadShader("flat.isl", [[
in { vec4 u_color; }
variant {
	vertex { source %{ %out.position% = vec4(vPosition, 1.0); %} }
	pixel { source %{ %out.color% = u_color; %} }
}]])
check.equal(shader:IsReady() and not shader:IsFailed(), true, "the shader compiled")
check.equal(renderer:SetShader(shader), true, "the shader is current")

local function blob(write, values)
	local data = vx.BinaryBlob()
	for _, v in ipairs(values) do data[write](data, v) end
	return data
end

local layout = vx.VertexLayout()
check.equal(layout:AddAttribute(vx.VertexAttribute_Position, 3, vx.ValueFloat), true, "position attribute")
layout:End()
-- Two triangles in clip space: the lower-left and the upper-right half of the frame.
local vertices = renderer:NewBuffer(blob("WriteFloat", { -1, -1, 0, 1, -1, 0, -1, 1, 0, 1, 1, 0 }),
	vx.GpuBuffer_Vertex)
-- Points off the shared diagonal: near the lower-left and the upper-right corner.
local lower_left = { { 2, size - 3, red }, { 8, size - 9, red }, { size - 3, 2, blue }, { size - 9, 8, blue } }
local upper_right = { { 2, size - 3, blue }, { 8, size - 9, blue }, { size - 3, 2, red }, { size - 9, 8, red } }

check.cases({
	{ name = "16-bit indices by default", indices = blob("WriteUnsignedShort", { 0, 1, 2 }),
		draw = function(i, v) vx.DrawBuffers(renderer, 3, i, v, layout) end, points = lower_left },
	{ name = "32-bit indices", indices = blob("WriteUnsignedInt", { 1, 3, 2 }),
		draw = function(i, v) vx.DrawBuffers(renderer, 3, i, v, layout, vx.ValueUInt) end, points = upper_right },
	{ name = "triangles named", indices = blob("WriteUnsignedShort", { 0, 1, 2 }),
		draw = function(i, v) vx.DrawBuffers(renderer, 3, i, v, layout, vx.ValueUShort, vx.PrimitiveTriangle) end,
		points = lower_left },
	{ name = "more indices than the buffer holds draw nothing", indices = blob("WriteUnsignedShort", { 0, 1, 2 }),
		draw = function(i, v) vx.DrawBuffers(renderer, 300, i, v, layout) end,
		points = { { 2, size - 3, blue }, { size - 3, 2, blue } } },
	{ name = "no index buffer draws nothing", indices = blob("WriteUnsignedShort", { 0, 1, 2 }),
		draw = function(_, v) vx.DrawBuffers(renderer, 3, nil, v, layout) end,
		points = { { 2, size - 3, blue }, { size - 3, 2, blue } } },
	{ name = "no vertex buffer draws nothing", indices = blob("WriteUnsignedShort", { 0, 1, 2 }),
		draw = function(i) vx.DrawBuffers(renderer, 3, i, nil, layout) end,
		points = { { 2, size - 3, blue }, { size - 3, 2, blue } } },
}, function(case)
	local indices = renderer:NewBuffer(case.indices, vx.GpuBuffer_Index)
	renderer:Clear(blue)
	renderer:SetShaderFloat4("u_color", 1, 0, 0, 1)
	case.draw(indices, vertices)
	expect(shown(), case.points, case.name)
end)

-- A full-screen quad, cut by the clipping rectangle (window coordinates, y up) to the square
-- x 8..16, y 8..16, which the picture holds in rows 16..23.
renderer:Clear(black)
renderer:SetShaderFloat4("u_color", 0, 1, 0, 1)
renderer:SetClippingRect(vx.fRect(8, 8, 16, 16))
renderer:Quad({ -1, -1, 0 }, { 1, -1, 0 }, { 1, 1, 0 }, { -1, 1, 0 }, vx.Vector2(0, 0), vx.Vector2(1, 0),
	vx.Vector2(1, 1), vx.Vector2(0, 1))
renderer:ClearClippingRect()
local clipped = shown()
for y = 0, size - 1 do
	for x = 0, size - 1 do
		local inside = x >= 8 and x < 16 and y >= 16 and y < 24
		expect(clipped, { { x, y, inside and green or black } }, "clipped quad")
	end
end

-- Without the clipping rectangle the quad covers the frame.
renderer:Clear(black)
renderer:Quad(vx.Vector3(-1, -1, 0), vx.Vector3(1, -1, 0), vx.Vector3(1, 1, 0), vx.Vector3(-1, 1, 0),
	vx.Vector2(0, 0), vx.Vector2(1, 0), vx.Vector2(1, 1), vx.Vector2(0, 1))
expect(shown(), everywhere(green), "unclipped quad")

-- A capture into nothing captures nothing.
check.equal(renderer:CaptureFramebuffer(nil), false, "no picture")

renderer:Close()
check.equal(renderer:CaptureFramebuffer(vx.Picture()), false, "a closed renderer captures nothing")
print("GpuRenderer draws cleared frames, buffered triangles and clipped quads")
