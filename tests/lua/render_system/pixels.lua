-- A full-screen triangle drawn through RenderSystem from Lua tables, read back from the shown
-- frame: the vertex colours reach the pixels, and an empty colour table draws what the plain
-- member draws.
local check = require("support.assertions")

local size = 64
local renderer = vx.EglRenderer()
check.equal(renderer:Open(size, size), true, "opens on the offscreen driver")
local rs = vx.RenderSystem()
check.equal(rs:Initialize(renderer), true)
renderer:SetViewport(vx.fRect(0, 0, size, size))
renderer:SetDefaultStates()
renderer:EnableCulling(false)
renderer:EnableDepthTest(false)
renderer:SetIdentityMatrices()

-- Corners in clip space: one triangle covers the whole viewport.
local cover = { vx.Vector3(-1, -1, 0), vx.Vector3(3, -1, 0), vx.Vector3(-1, 3, 0) }
local exact = 0.5 / 255

local function frame(draw)
	renderer:Clear({ 0, 0, 0, 1 })
	draw()
	renderer:ShowFrame()
	local picture = vx.Picture()
	check.equal(renderer:CaptureFramebuffer(picture), true, "captures the shown frame")
	return picture
end

check.cases({
	{ name = "coloured", colour = { 0, 1, 0, 1 }, draw = function()
		local g = vx.Color(0, 1, 0, 1)
		rs:DrawTriangleAutoRGB(1, cover, { g, g, g })
	end },
	{ name = "an empty colour table is white like the plain form", colour = { 1, 1, 1, 1 },
		draw = function() rs:DrawTriangleAutoRGB(1, cover, {}) end },
	{ name = "plain", colour = { 1, 1, 1, 1 }, draw = function() rs:DrawTriangleAuto(1, cover) end },
}, function(case)
	local picture = frame(case.draw)
	local c = case.colour
	for _, at in ipairs({ { 1, 1 }, { size - 2, 1 }, { 1, size - 2 }, { size - 2, size - 2 }, { 32, 32 } }) do
		check.near(picture:GetPixelRGBA(at[1], at[2]), { x = c[1], y = c[2], z = c[3], w = c[4] },
			case.name .. " at " .. at[1] .. "," .. at[2], exact)
	end
end)

rs:Free()
renderer:Close()
