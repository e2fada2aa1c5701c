-- A GUI window: a button that counts its clicks and a slider that sets the red of the background,
-- built every frame between Lock and Unlock with the immediate-mode GUI (Dear ImGui). Escape or
-- closing the window ends it.
--
--   tools/run examples/gui.lua                 runs until Escape
--   tools/run examples/gui.lua 60 last.png     60 frames, then saves the last one as last.png
--
-- Shows: GetDearImGui, SetIniFilename, Lock/Unlock around a frame's widgets, SetNextWindowPos and
-- SetNextWindowSize, Begin/End, Button, SliderFloat (which answers whether it changed and the new
-- value), Text.

local frames = tonumber(sys.argv[1])
local capture_path = sys.argv[2]

vx.LoadPlugins() -- the picture codec, to save a frame
local plus = vx.GetPlus()
assert(plus:RenderInit(480, 320), "no renderer could be opened")
local gui = vx.GetDearImGui()
gui:SetIniFilename("") -- keep no imgui.ini of window places

local clicks, red = 0, 0.25
local frame = 0
while not plus:IsAppEnded() do
	plus:Clear(vx.Color(red, 0.1, 0.2, 1))
	gui:Lock() -- the frame's widgets are built whole before the renderer draws them
	gui:SetNextWindowPos(20, 20)
	gui:SetNextWindowSize(260, 120)
	if gui:Begin("Controls") then
		if gui:Button("Click me", 120, 30) then
			clicks = clicks + 1
		end
		gui:Text("Clicks: " .. clicks)
		local changed, value = gui:SliderFloat("Red", red, 0, 1)
		if changed then red = value end
	end
	gui:End() -- always, even when Begin answered false (the window folded)
	gui:Unlock()
	plus:Flip()
	frame = frame + 1
	if frames and frame >= frames then break end
end

if capture_path then
	local picture = vx.Picture()
	plus:GetRendererAsync():CaptureFramebuffer(picture):get()
	vx.MountFileDriver(vx.StdFileDriver(sys.cwd), "@cwd/")
	vx.SavePicture(picture, "@cwd/" .. capture_path, "STB")
end
print(string.format("frames: %d, clicks: %d, red: %.2f", frame, clicks, red))
plus:RenderUninit()
