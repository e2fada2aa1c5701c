-- One drawing script run through the asynchronous front (GpuRendererAsync, the renderer opened on
-- its task worker) and then through the renderer itself (GpuRenderer, on this thread once the
-- workers are gone): every frame read back must be the same, byte for byte. The frames use clears,
-- states, a shader with a texture and an int value, vertex and index buffers, and a render target.
local check = require("support.assertions")

check.equal(vx.GetFilesystem():Mount(vx.StdFileDriver(), "@here/"), true, "the test folder")
local size = 16
local T = vx.GpuTexture
local drawable = T.IsRenderTarget + T.IsShaderResource

local function blob(write, values)
	local data = vx.BinaryBlob()
	for _, v in ipairs(values) do data[write](data, v) end
	return data
end

-- What differs between the fronts: how answers are read, how buffers and textures are made, how
-- an int value is set and where DrawBuffers lives. Creation answers are kept and read at the end,
-- so that the asynchronous calls stay queued behind each other.
local answers = {}
local function new_target(r)
	local target = r:NewRenderTarget()
	answers[#answers + 1] = r:CreateRenderTarget(target)
	return target
end
local fronts = {
	async = {
		answer = function(future) return future:get() end,
		buffer = function(r, data, kind)
			local buffer = r:NewBuffer()
			answers[#answers + 1] = r:CreateBuffer(buffer, data, kind)
			return buffer
		end,
		texture = function(r, name, width, height, usage)
			local texture = r:NewTexture(name)
			answers[#answers + 1] = r:CreateTexture(texture, width, height, T.RGBA8, T.NoAA, usage, false)
			return texture
		end,
		target = new_target,
		set_int = function(r, name, value) r:SetShaderValue(name, value) end,
		draw = function(r, count, indices, vertices, layout) r:DrawBuffers(count, indices, vertices, layout) end,
	},
	sync = {
		answer = function(value) return value end,
		buffer = function(r, data, kind) return r:NewBuffer(data, kind) end,
		texture = function(r, name, width, height, usage)
			return r:NewTexture(name, width, height, T.RGBA8, T.NoAA, usage, false)
		end,
		target = new_target,
		set_int = function(r, name, value) r:SetShaderInt(name, value) end,
		draw = function(r, count, indices, vertices, layout) vx.DrawBuffers(r, count, indices, vertices, layout) end,
	},
}

-- Everything a drawing needs, made through the front given.
local function prepare(r, kit)
	local made = {}
	-- A texture's colour times a tint chosen by an int value; loading and compiling are tasks.
	made.shader = r:LoadShader("@here/same_pixels.isl")
	vx.GetTaskSystem():WaitAllTasks()
	-- Position and texture coordinate of four corners in clip space, and two triangles.
	made.layout = vx.VertexLayout()
	made.layout:AddAttribute(vx.VertexAttribute_Position, 3, vx.ValueFloat)
	made.layout:AddAttribute(vx.VertexAttribute_UV0, 2, vx.ValueFloat)
	made.layout:End()
	made.quad = kit.buffer(r, blob("WriteFloat", {
		-1, -1, 0, 0, 0, 1, -1, 0, 1, 0, -1, 1, 0, 0, 1, 1, 1, 0, 1, 1 }), vx.GpuBuffer_Vertex)
	made.triangle = kit.buffer(r, blob("WriteFloat", {
		-0.8, -0.6, 0, 0, 0, 0.7, -0.9, 0, 1, 0, 0.1, 0.9, 0, 0.5, 1 }), vx.GpuBuffer_Vertex)
	made.quad_indices = kit.buffer(r, blob("WriteUnsignedShort", { 0, 1, 2, 2, 1, 3 }), vx.GpuBuffer_Index)
	made.triangle_indices = kit.buffer(r, blob("WriteUnsignedShort", { 0, 1, 2 }), vx.GpuBuffer_Index)
	-- Four texels: red, green, blue, white with alpha one half.
	made.texels = kit.texture(r, "texels", 2, 2, T.UsageDefault)
	r:BlitTexture(made.texels, blob("WriteUnsignedByte", {
		255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 128 }), 2, 2)
	made.colour = kit.texture(r, "colour", size, size, drawable)
	made.target = kit.target(r)
	r:SetRenderTargetColorTexture(made.target, made.colour)
	return made
end

-- The quad covering the frame, or the triangle, drawn with the shader, a texture and a tint.
local function textured(r, kit, made, texture, tint)
	r:SetShader(made.shader)
	r:SetShaderTexture("u_texture", texture)
	kit.set_int(r, "u_tint", tint)
end
local function quad(r, kit, made, texture, tint)
	textured(r, kit, made, texture, tint)
	kit.draw(r, 6, made.quad_indices, made.quad, made.layout)
end
local function triangle(r, kit, made, texture, tint)
	textured(r, kit, made, texture, tint)
	kit.draw(r, 3, made.triangle_indices, made.triangle, made.layout)
end

-- The drawings, each starting from the default states.
local drawings = {
	{ name = "a cleared frame", draw = function(r) r:Clear({ 0.2, 0.4, 0.6, 1 }) end },
	{ name = "a textured quad", draw = function(r, kit, made)
		r:Clear({ 0, 0, 0, 1 })
		quad(r, kit, made, made.texels, 0)
	end },
	{ name = "a tinted triangle blended over a clear", draw = function(r, kit, made)
		r:Clear({ 0, 0.5, 1, 1 })
		r:EnableBlending(true)
		r:SetBlendFunc(vx.GpuRenderer_BlendSrcAlpha, vx.GpuRenderer_BlendOneMinusSrcAlpha)
		triangle(r, kit, made, made.texels, 1)
	end },
	{ name = "wireframe inside a clipping rectangle", draw = function(r, kit, made)
		r:Clear({ 1, 1, 0, 1 })
		r:SetFillMode(vx.GpuRenderer_FillWireframe)
		r:SetClippingRect(vx.fRect(2, 3, 13, 11))
		quad(r, kit, made, made.texels, 0)
		r:ClearClippingRect()
	end },
	{ name = "a render target drawn onto the frame", draw = function(r, kit, made)
		r:SetRenderTarget(made.target)
		r:Clear({ 0, 1, 0, 1 })
		triangle(r, kit, made, made.texels, 1)
		r:SetRenderTarget()
		r:Clear({ 0, 0, 0, 1 })
		quad(r, kit, made, made.colour, 0)
	end },
	{ name = "a half viewport", draw = function(r, kit, made)
		r:Clear({ 0.5, 0, 0.5, 1 })
		r:SetViewport(vx.fRect(0, 0, size / 2, size))
		quad(r, kit, made, made.texels, 0)
	end },
}

-- Every pixel of every drawing, as read back from the shown frame.
local function run(r, kit)
	local made = prepare(r, kit)
	local frames = {}
	for i, drawing in ipairs(drawings) do
		r:SetDefaultStates()
		r:EnableCulling(false)
		r:SetViewport(vx.fRect(0, 0, size, size))
		drawing.draw(r, kit, made)
		r:ShowFrame()
		local picture = vx.Picture()
		check.equal(kit.answer(r:CaptureFramebuffer(picture)), true, drawing.name .. ": captured")
		frames[i] = picture
	end
	for i, answer in ipairs(answers) do check.equal(kit.answer(answer), true, "creation " .. i) end
	answers = {}
	check.equal(made.shader:IsReady() and not made.shader:IsFailed(), true, "the shader compiled")
	return frames
end

local tasks = vx.GetTaskSystem()
tasks:CreateWorkers()
local renderer = vx.EglRenderer()
local front = vx.GpuRendererAsync(renderer)
check.equal(front:Open(size, size):get(), true, "opens on its worker")
local through_front = run(front, fronts.async)
front:Close():get()
front, renderer = nil, nil
collectgarbage()
collectgarbage()
tasks:DeleteWorkers()
check.equal(vx.GetRenderer(), nil, "the first renderer is gone with its worker")

renderer = vx.EglRenderer()
check.equal(renderer:Open(size, size), true, "opens on this thread")
local direct = run(renderer, fronts.sync)
renderer:Close()

check.cases(drawings, function(drawing)
	local i
	for k, d in ipairs(drawings) do if d == drawing then i = k end end
	local a, b = through_front[i], direct[i]
	-- The capture covers the viewport.
	local width, height = a:GetWidth(), a:GetHeight()
	check.equal({ b:GetWidth(), b:GetHeight() }, { width, height }, drawing.name .. ": size")
	check.equal(width * height > 0, true, drawing.name .. ": pixels captured")
	local colours = {}
	for y = 0, height - 1 do
		for x = 0, width - 1 do
			local p, q = a:GetPixelRGBA(x, y), b:GetPixelRGBA(x, y)
			check.equal({ p.x, p.y, p.z, p.w }, { q.x, q.y, q.z, q.w }, drawing.name .. " at " .. x .. "," .. y)
			colours[p.x .. "," .. p.y .. "," .. p.z] = true
		end
	end
	drawing.colours = colours
end)

-- The drawings drew something: all but the cleared frame show more than one colour.
for i, drawing in ipairs(drawings) do
	local count = 0
	for _ in pairs(drawing.colours) do count = count + 1 end
	check.equal(count > 1, i > 1, drawing.name .. ": colours seen")
end
print("The asynchronous front and the renderer draw the same pixels")
