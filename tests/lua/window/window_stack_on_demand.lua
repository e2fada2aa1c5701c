-- The window stack (SDL and the many libraries it brings) is loaded when a script first needs it:
-- not for a script that only computes, and then by the first pad or joystick asked for, the
-- input system's device list or the first window, after which input devices and a renderer work as before.
local check = require("support.assertions")

local library_loaded = require("support.mapped_libraries").has

local function sdl_loaded() return library_loaded("libSDL2") end

check.equal(sdl_loaded(), false, "a script that opens no window runs without SDL")
check.equal(library_loaded("libstb"), false, "a script that opens no window runs without the GUI's libstb")
check.equal(library_loaded("libfreetype"), false, "a script that measures no text runs without FreeType")
local system = vx.GetInputSystem()
check.equal(system:Update(), nil, "updating without a window starts nothing")
check.equal(sdl_loaded(), false, "an update without a window leaves SDL out")
check.equal(system:GetDevice("mouse"):GetName(), "mouse", "the mouse needs no SDL")
check.equal(system:GetDevice("keyboard"):GetName(), "Keyboard", "the keyboard needs no SDL")
check.equal(sdl_loaded(), false, "mouse and keyboard leave SDL out")

-- Asking for a pad starts the game controllers, which loads SDL; a slot past the last stays none.
check.equal(system:GetDevice("xinput4"), nil, "no fifth pad")
local pad = system:GetDevice("xinput0")
check.equal(pad:GetType(), vx.InputDevice.TypePad, "the first pad slot")
check.equal(sdl_loaded(), true, "asking for a pad loads SDL")
check.equal(pad:IsButtonDown(vx.InputDevice.Button0), false, "an empty slot holds no button")

local devices = system:GetDevices()
check.equal(devices[1]:GetId(), "mouse")
check.equal(devices[2]:GetId(), "keyboard")
check.equal(sdl_loaded(), true, "listing devices loads SDL")
check.equal(#system:GetDevices(), #devices, "the list stays the same once started")

local size = 8
local renderer = vx.EglRenderer()
check.equal(library_loaded("libepoxy"), false, "GL entry points are not loaded before a renderer opens")
check.equal(renderer:Open(size, size), true, "a renderer opens its window once SDL is loaded")
check.equal(library_loaded("libepoxy"), true, "opening a renderer loads the GL entry points")
check.equal(library_loaded("libstb"), true, "opening a renderer builds the GUI's font atlas with libstb")
renderer:SetViewport(vx.fRect(0, 0, size, size))
renderer:ShowFrame()
local picture = vx.Picture()
check.equal(renderer:CaptureFramebuffer(picture), true, "the shown frame is read back")
check.equal(picture:GetWidth(), size, "picture width")
renderer:Close()
-- (SDL's sound stack brings libvorbis through libsndfile; the movie codecs stay out.)
for _, name in ipairs({ "morvane_movie_codecs", "libwebm", "libvpx" }) do
	check.equal(library_loaded(name), false, "a window and a renderer leave the movie library " .. name .. " out")
end
check.equal(library_loaded("libfreetype"), false, "a window and a renderer leave FreeType out")
print("The window stack loads on demand")
