-- A 2D game loop: a ship drawn from a PNG with its transparent corners blended, steered with the
-- arrow keys, a score line in a TrueType font (DejaVu Sans, from Debian's fonts-dejavu-core), and
-- a beep from a WAV each time Space goes down. Escape or closing the window ends it.
--
--   tools/run examples/game2d.lua                 plays until Escape
--   tools/run examples/game2d.lua 60 last.png     60 frames, then saves the last one as last.png
--
-- Shows: RenderInit and the frame loop (Clear, draw, Flip, IsAppEnded), mounting a folder so the
-- engine finds its files, plug-ins for PNG and WAV, SetBlend2D, Sprite2D, Text2D with a font path,
-- KeyDown and KeyPress, AudioInit and the mixer.

local frames = tonumber(sys.argv[1]) -- nil: until Escape
local capture_path = sys.argv[2]

-- The folder of this script: the engine reaches files only through mounted folders.
local here = debug.getinfo(1, "S").source:match("^@?(.*)/[^/]*$") or "."

vx.LoadPlugins() -- "STB" reads PNG pictures, "SNDFILE" reads WAV sounds
local plus = vx.GetPlus()
assert(plus:RenderInit(640, 360), "no renderer could be opened")
-- Each folder under a prefix of its own: "@game/assets/ship.png" is examples/assets/ship.png.
vx.MountFileDriver(vx.StdFileDriver(here), "@game/")
vx.MountFileDriver(vx.StdFileDriver("/usr/share/fonts/truetype/dejavu"), "@fonts/")
local font = "@fonts/DejaVuSans.ttf"

local mixer
if plus:AudioInit() then
	mixer = plus:GetMixer()
end
local beep = mixer and mixer:LoadSound("@game/assets/beep.wav")

local Key = vx.InputDevice -- key codes are constants of the device class
local x, y = 320, 180
local speed = 200 -- pixels per second
local beeps = 0
local frame = 0
plus:ResetClock()
while not plus:IsAppEnded() do
	local dt = plus:UpdateClock():to_sec()
	if plus:KeyDown(Key.KeyLeft) then x = x - speed * dt end
	if plus:KeyDown(Key.KeyRight) then x = x + speed * dt end
	if plus:KeyDown(Key.KeyUp) then y = y + speed * dt end -- y grows upward
	if plus:KeyDown(Key.KeyDown) then y = y - speed * dt end
	if plus:KeyPress(Key.KeySpace) then
		beeps = beeps + 1
		if beep then mixer:Start(beep) end
	end

	plus:Clear(vx.Color(0.05, 0.05, 0.2, 1))
	plus:SetBlend2D(vx.BlendAlpha) -- without it the PNG's transparent corners draw black
	plus:Sprite2D(x, y, 64, "@game/assets/ship.png")
	plus:Text2D(16, 320, "Beeps: " .. beeps, 24, vx.Color(1, 1, 0.4, 1), font)
	plus:Flip()

	frame = frame + 1
	if frames and frame >= frames then break end
end

if capture_path then
	-- The last frame shown, read back from the renderer and saved through the working folder.
	local picture = vx.Picture()
	plus:GetRendererAsync():CaptureFramebuffer(picture):get()
	vx.MountFileDriver(vx.StdFileDriver(sys.cwd), "@cwd/")
	vx.SavePicture(picture, "@cwd/" .. capture_path, "STB")
end
if mixer then mixer:Close() end -- the sound device closes (a wave output file is then complete)
print("frames: " .. frame .. ", beeps: " .. beeps .. ", ship at " .. math.floor(x) .. "," .. math.floor(y))
plus:RenderUninit()
