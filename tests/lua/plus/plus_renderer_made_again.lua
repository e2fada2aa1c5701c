-- RenderInit after RenderUninit while the script still holds the old renderer (its front, the
-- renderer itself, the render system): a new renderer is made and draws, and the kept objects answer
-- as closed ones; first without task workers, then with them.
local check = require("support.assertions")

local plus = vx.GetPlus()
local picture = vx.Picture()

-- Clears the new renderer's frame to the colour and reads the shown frame's middle back.
local function shows(colour)
	plus:Clear(colour)
	plus:Flip()
	check.equal(plus:GetRendererAsync():CaptureFramebuffer(picture):get(), true, "captured")
	local c = picture:GetPixelRGBA(8, 8)
	return { math.floor(c.x * 255 + 0.5), math.floor(c.y * 255 + 0.5), math.floor(c.z * 255 + 0.5) }
end

local function made_again(label)
	check.equal(plus:RenderInit(32, 24, 1, vx.Window_Hidden), true, label .. ": set up")
	local front, renderer, system = plus:GetRendererAsync(), plus:GetRenderer(), plus:GetRenderSystemAsync()
	check.equal(shows({ 1, 0, 0, 1 }), { 255, 0, 0 }, label .. ": the first renderer draws")
	plus:RenderUninit()
	check.equal(plus:GetRenderer(), nil, label .. ": let go")

	check.equal(plus:RenderInit(32, 24, 1, vx.Window_Hidden), true, label .. ": made again while the old one is held")
	check.equal(plus:HasOutputWindow(), true)
	check.equal(shows({ 0, 1, 0, 1 }), { 0, 255, 0 }, label .. ": the new renderer draws")
	check.equal(vx.GetRenderer() == renderer, false, label .. ": the process has the new one")

	-- The kept objects answer as closed ones, and the old renderer stays closed.
	check.equal(renderer:GetDefaultOutputWindow(), nil, label .. ": the old renderer is closed")
	front:Clear({ 0, 0, 1, 1 })
	front:ShowFrame()
	check.equal(front:CaptureFramebuffer(vx.Picture()):get(), false, label .. ": nothing to capture")
	check.equal(front:Open(32, 24):get(), false, label .. ": the old renderer cannot be opened again")
	check.equal(system:GetRenderSystem():GetRenderer(), nil, label .. ": the old render system is freed")
	check.equal(vx.GetRenderSystem() == system:GetRenderSystem(), false, label .. ": the process has the new one")
	check.equal(shows({ 0, 1, 0, 1 }), { 0, 255, 0 }, label .. ": the new frame untouched")

	-- Letting go of the old objects does not disturb the new renderer.
	front, renderer, system = nil, nil, nil
	collectgarbage()
	collectgarbage()
	check.equal(shows({ 1, 1, 0, 1 }), { 255, 255, 0 }, label .. ": the new renderer draws on")
	plus:RenderUninit()
	check.equal(plus:RenderInit(32, 24, 1, vx.Window_Hidden), true, label .. ": and again with nothing held")
	check.equal(shows({ 1, 0, 1, 1 }), { 255, 0, 255 })
	plus:RenderUninit()
end

made_again("without workers")
plus:CreateWorkers()
made_again("with workers")
plus:DeleteWorkers()
print("made again")
