-- The device queries of the binding on events a test hook pushes into SDL's queue: key edges
-- across updates, wheel notches, and a second box of the keyboard seeing the same states.
local check = require("support.assertions")
local D = vx.InputDevice

local hook = assert(package.loadlib(assert(os.getenv("MORVANE_INPUT_EVENTS"), "the hook's path"),
	"luaopen_input_events"))()
local system, keyboard, mouse = vx.GetInputSystem(), vx.GetKeyboard(), vx.GetMouse()

check.equal(hook.open_window(), true, "a hidden window")
hook.pump()
system:Update()

local function frame()
	check.equal(hook.pump(), true, "pumped")
	system:Update()
end

-- Each step pushes its events, runs one frame and checks the keyboard's answers for KeyA.
check.cases({
	{ name = "pressed", key = true, down = true, was = false, pressed = true, released = false },
	{ name = "held", down = true, was = true, pressed = false, released = false },
	{ name = "released", key = false, down = false, was = true, pressed = false, released = true },
	{ name = "up", down = false, was = false, pressed = false, released = false },
}, function(case)
	if case.key ~= nil then
		check.equal(hook.push_key(hook.SCANCODE_A, case.key), true, "pushed")
	end
	frame()
	check.equal({ keyboard:IsDown(D.KeyA), keyboard:WasDown(D.KeyA), keyboard:WasPressed(D.KeyA),
		keyboard:WasReleased(D.KeyA) }, { case.down, case.was, case.pressed, case.released })
	check.equal(keyboard:IsDown(D.KeyEscape), false, "other keys stay up")
end)

-- A second box of the keyboard is the same device.
hook.push_key(hook.SCANCODE_ESCAPE, true)
frame()
check.equal(vx.GetKeyboard():IsDown(D.KeyEscape), true, "the other box sees the key")
check.equal(system:GetDevice("keyboard"):WasPressed(D.KeyEscape), true)
hook.push_key(hook.SCANCODE_ESCAPE, false)
frame()

-- Wheel notches are the mouse's InputRotY, counted per update.
hook.push_wheel(2)
frame()
check.equal({ mouse:GetValue(D.InputRotY), mouse:GetLastValue(D.InputRotY), mouse:GetDelta(D.InputRotY) },
	{ 2, 0, 2 }, "two notches")
frame()
check.equal({ mouse:GetValue(D.InputRotY), mouse:GetLastValue(D.InputRotY), mouse:GetDelta(D.InputRotY) },
	{ 0, 2, -2 }, "still wheel")

hook.close_window()
print("the binding reads the devices' states and edges")
