-- Open leaves the renderer in its default states, on this thread and through the asynchronous
-- front alike: depth test less, culling on for front faces (counter-clockwise), blending off but
-- set to source alpha over one minus it. Each drawing starts from a fresh Open, with at most one
-- state call before it.
local check = require("support.assertions")

check.equal(vx.GetFilesystem():Mount(vx.StdFileDriver(), "@here/"), true, "the test folder")
local size = 8
local red, green, half_red = 0, 1, 2 -- the shader's colours: opaque red, opaque green, red at half alpha

local function blob(write, values)
	local data = vx.BinaryBlob()
	for _, v in ipairs(values) do data[write](data, v) end
	return data
end

-- Full-frame quads in clip space at two depths, their corners counter-clockwise (0 to 3) or
-- clockwise (4 to 7) as seen on the frame.
local corners = {}
for _, z in ipairs({ 0, 0.5 }) do
	for _, xy in ipairs({ { -1, -1 }, { 1, -1 }, { 1, 1 }, { -1, 1 } }) do
		for _, v in ipairs({ xy[1], xy[2], z }) do corners[#corners + 1] = v end
	end
end
local counter_clockwise = { near = { 0, 1, 2, 0, 2, 3 }, far = { 4, 5, 6, 4, 6, 7 } }
local clockwise = { near = { 0, 2, 1, 0, 3, 2 }, far = { 4, 6, 5, 4, 7, 6 } }

local layout = vx.VertexLayout()
layout:AddAttribute(vx.VertexAttribute_Position, 3, vx.ValueFloat)
layout:End()

local fronts = {
	{
		name = "the renderer",
		make = function() return vx.EglRenderer() end,
		open = function(r) check.equal(r:Open(size, size), true, "opens") end,
		buffer = function(r, data, kind) return r:NewBuffer(data, kind) end,
		colour = function(r, value) r:SetShaderInt("u_colour", value) end,
		draw = function(r, indices, vertices) vx.DrawBuffers(r, 6, indices, vertices, layout) end,
		answer = function(value) return value end,
		close = function(r) r:Close() end,
	},
	{
		name = "the asynchronous front",
		make = function()
			vx.GetTaskSystem():CreateWorkers()
			return vx.GpuRendererAsync(vx.EglRenderer())
		end,
		open = function(r) check.equal(r:Open(size, size):get(), true, "opens on its worker") end,
		buffer = function(r, data, kind)
			local buffer = r:NewBuffer()
			r:CreateBuffer(buffer, data, kind)
			return buffer
		end,
		colour = function(r, value) r:SetShaderValue("u_colour", value) end,
		draw = function(r, indices, vertices) r:DrawBuffers(6, indices, vertices, layout) end,
		answer = function(future) return future:get() end,
		close = function(r) r:Close():get() end,
	},
}

-- Each case draws quads {winding, depth, colour} over a blue frame, after an optional call.
local cases = {
	{ name = "a counter-clockwise quad is a front face, culled",
		quads = { { counter_clockwise, "near", red } }, colour = { 0, 0, 255, 255 } },
	{ name = "culling turned on culls the same faces", enable = "EnableCulling",
		quads = { { counter_clockwise, "near", red } }, colour = { 0, 0, 255, 255 } },
	{ name = "a clockwise quad is a back face, drawn", enable = "EnableCulling",
		quads = { { clockwise, "near", red } }, colour = { 255, 0, 0, 255 } },
	{ name = "the depth test keeps the nearer quad drawn first",
		quads = { { clockwise, "near", red }, { clockwise, "far", green } }, colour = { 255, 0, 0, 255 } },
	{ name = "blending mixes by the source's alpha", enable = "EnableBlending",
		quads = { { clockwise, "near", half_red } }, colour = { 128, 0, 128, 191 } },
}

for _, front in ipairs(fronts) do
	local r = front.make()
	check.cases(cases, function(case)
		front.open(r)
		if case.enable then r[case.enable](r, true) end
		local shader = r:LoadShader("@here/default_states.isl")
		vx.GetTaskSystem():WaitAllTasks()
		r:SetShader(shader)
		local vertices = front.buffer(r, blob("WriteFloat", corners), vx.GpuBuffer_Vertex)
		r:Clear({ 0, 0, 1, 1 })
		for _, quad in ipairs(case.quads) do
			front.colour(r, quad[3])
			front.draw(r, front.buffer(r, blob("WriteUnsignedShort", quad[1][quad[2]]), vx.GpuBuffer_Index), vertices)
		end
		local picture = vx.Picture()
		check.equal(front.answer(r:CaptureFramebuffer(picture)), true, "captured")
		check.equal(shader:IsReady() and not shader:IsFailed(), true, "the shader compiled")
		-- Within one unit: GL rounds each product of the blend on its own.
		local c = case.colour
		for _, point in ipairs({ { 2, 2 }, { 5, 5 } }) do
			check.near(picture:GetPixelRGBA(point[1], point[2]), { x = c[1] / 255, y = c[2] / 255, z = c[3] / 255,
				w = c[4] / 255 }, front.name .. ": " .. case.name, 1.01 / 255)
		end
		shader, vertices = nil, nil
		front.close(r)
	end)
	r = nil
	collectgarbage()
	collectgarbage()
	vx.GetTaskSystem():DeleteWorkers()
	check.equal(vx.GetRenderer(), nil, front.name .. ": the renderer is gone")
end
print("Open leaves the default states")
