-- A script's frame loop through the Plus object, with task workers made before RenderInit or
-- without any: Clear, Flip and IsAppEnded each frame, the shown frame read back, and a stand-in
-- user pressing Escape, the debugger chord, and closing the window.
local check = require("support.assertions")
local Plus = vx.Plus

return function(workers)
	local hook = assert(package.loadlib(assert(os.getenv("MORVANE_INPUT_EVENTS"), "the hook's path"),
		"luaopen_input_events"))()
	local plus = vx.GetPlus()
	if workers then
		plus:CreateWorkers()
	end
	-- A numeric text in third place is the sample count, not a core folder.
	check.equal(plus:RenderInit(64, 48, "1"), true, "set up")
	check.equal(plus:HasOutputWindow(), true)
	if not workers then
		check.raises_exactly("Cannot create task workers while the open renderer's graphics context is bound to " ..
			"this thread: its graphics work would run on a worker without it", function() plus:CreateWorkers() end)
	end
	check.equal({ plus:GetScreenWidth(), plus:GetScreenHeight() }, { 0, 0 }, "before the first flip")

	local picture = vx.Picture()
	local function shown()
		check.equal(plus:GetRendererAsync():CaptureFramebuffer(picture):get(), true, "captured")
		return picture
	end
	-- The shown frame holds the colour's bytes everywhere.
	check.cases({
		{ name = "red", colour = { 1, 0, 0 }, bytes = { 255, 0, 0, 255 } },
		{ name = "a colour object", colour = vx.Color(0, 1, 0, 1), bytes = { 0, 255, 0, 255 } },
		{ name = "thirds", colour = { 0.2, 0.4, 0.6, 1 }, bytes = { 51, 102, 153, 255 } },
	}, function(case)
		plus:Clear(case.colour)
		plus:Flip()
		check.equal(plus:IsAppEnded(1), false)
		check.equal({ plus:GetScreenWidth(), plus:GetScreenHeight() }, { 64, 48 }, "after a flip")
		local frame = shown()
		for _, at in ipairs({ { 0, 0 }, { 63, 47 }, { 32, 24 }, { 0, 47 } }) do
			local c = frame:GetPixelRGBA(at[1], at[2])
			check.equal({ math.floor(c.x * 255 + 0.5), math.floor(c.y * 255 + 0.5), math.floor(c.z * 255 + 0.5),
				math.floor(c.w * 255 + 0.5) }, case.bytes, "pixel " .. at[1] .. "," .. at[2])
		end
	end)
	plus:Clear()
	plus:Flip()
	check.near(shown():GetPixelRGBA(5, 5), { x = 0, y = 0, z = 0, w = 1 }, "opaque black by default", 0)

	-- Events are pumped by a flip and seen by the devices at the next one. Asking for the window
	-- waits for the rendering worker, so that the devices then hold that flip's update.
	local function frame()
		plus:Clear()
		plus:Flip()
		plus:IsAppEnded(Plus.EndOnDefaultWindowClosed)
	end
	hook.push_key(hook.SCANCODE_ESCAPE, true)
	frame()
	check.equal(plus:IsAppEnded(Plus.EndOnEscapePressed), false, "pumped, not yet seen")
	frame()
	check.equal(plus:IsAppEnded(Plus.EndOnEscapePressed), true, "seen")
	check.equal(plus:IsAppEnded(), true, "any condition")
	check.equal(plus:IsAppEnded(Plus.EndOnDefaultWindowClosed), false)
	frame()
	check.equal(plus:IsAppEnded(Plus.EndOnEscapePressed), false, "held")
	hook.push_key(hook.SCANCODE_ESCAPE, false)
	frame()
	frame()
	check.equal(plus:IsAppEnded(), false)

	-- Ctrl+Alt+F10 with the left keys toggles the debugger at the flip that sees F10 released: a flip
	-- returns once its frame is shown, so with workers too it reads the update of its own frame.
	check.cases({
		{ name = "chord held", keys = { { "LCTRL", true }, { "LALT", true }, { "F10", true } }, shown = false },
		{ name = "F10 released", keys = { { "F10", false } }, shown = true },
		{ name = "again", keys = { { "F10", true } }, shown = true },
		{ name = "released again", keys = { { "F10", false } }, shown = false },
		{ name = "right Ctrl", keys = { { "LCTRL", false }, { "RCTRL", true }, { "F10", true } }, shown = false },
		{ name = "right Ctrl, F10 released", keys = { { "F10", false } }, shown = false },
		{ name = "keys up", keys = { { "RCTRL", false }, { "LALT", false } }, shown = false },
	}, function(case)
		for _, key in ipairs(case.keys) do
			check.equal(hook.push_key(hook["SCANCODE_" .. key[1]], key[2]), true, "pushed")
		end
		frame()
		frame()
		check.equal(hook.debugger_enabled(), case.shown)
	end)

	-- The user closes the window: the loop ends, and frames go on harmlessly.
	check.equal(plus:IsAppEnded(), false)
	check.equal(hook.push_window_close() >= 1, true, "a window to close")
	frame()
	check.equal(plus:IsAppEnded(), true, "closed")
	check.equal(plus:IsAppEnded(Plus.EndOnDefaultWindowClosed), true)
	check.equal(plus:IsAppEnded(Plus.EndOnEscapePressed), false)
	frame()
	plus:Commit2D()
	plus:Commit3D()

	plus:RenderUninit()
	check.equal(plus:GetRenderer(), nil)
	check.equal(plus:IsAppEnded(), true, "no renderer, no window")
	-- Frame calls after the renderer has gone do nothing.
	frame()
	if workers then
		plus:DeleteWorkers()
	end
end
