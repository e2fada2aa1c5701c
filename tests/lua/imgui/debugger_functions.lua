-- The debugger's functions from a script over a running scene on the offscreen renderer: a scene
-- whose time steps its Lua system reports, paused by DebuggerPauseScene, stepped once by a
-- click on the debugger's "Step" button, and let run again.
local check = require("support.assertions")

local hook = assert(package.loadlib(assert(os.getenv("MORVANE_INPUT_EVENTS"), "the hook's path"),
	"luaopen_input_events"))()
local plus = vx.GetPlus()
check.equal(plus:RenderInit(640, 480), true, "set up")
vx.GetDearImGui():SetIniFilename("")

-- The scene's Lua system hands every update's time step to its engine environment.
local env = vx.ScriptEngineEnv(nil, nil, nil)
local scene = vx.Scene()
scene:SetupCoreSystemsAndComponents(plus:GetRenderSystem())
local system = vx.LuaSystem(env)
check.equal(system:Open(), true)
scene:AddSystem(system)
scene:Commit()
scene:WaitCommit()

local step = vx.time(0.25)
-- The time steps the scene's updates got, one per frame.
local function frames(count)
	local steps = {}
	for i = 1, count do
		scene:UpdateAndCommitWaitAll(step)
		steps[i] = env:GetClockDelta()
		plus:Clear()
		plus:Flip()
	end
	return steps
end
local function all(value, count)
	local list = {}
	for i = 1, count do list[i] = value end
	return list
end

check.equal(frames(3), all(0.25, 3), "running, each update gets the step given")
vx.DebuggerPauseScene(true)
check.equal(vx.GetEnableDebugger(), true)
check.equal(frames(3), all(0, 3), "paused from the next update on")

-- The "Step" button of the "Scene properties" window, which the debugger places 416 pixels left of
-- the right edge and 32 below the top, beside its "Pause" check box. The library's font advances
-- 7 pixels a character; frames are 13 + 2 x 3 pixels high.
local x = 640 - 416 + 8 + (19 + 4 + 5 * 7) + 8 + (4 * 7 + 8) / 2
local y = 32 + 19 + 8 + 19 / 2
local picture = vx.Picture()
local function pixel()
	check.equal(plus:GetRendererAsync():CaptureFramebuffer(picture):get(), true, "captured")
	local c = picture:GetPixelRGBA(x - 14, y)
	return { math.floor(c.x * 255 + 0.5), math.floor(c.y * 255 + 0.5), math.floor(c.z * 255 + 0.5) }
end
hook.push_motion(x, y)
check.equal(frames(3), all(0, 3), "still paused")
check.near(pixel(), { 66, 150, 250 }, "the Step button is under the mouse", 3)
hook.push_button(1, true)
check.equal(frames(2), all(0, 2))
hook.push_button(1, false)
local steps = frames(4)
local stepped = 0
for _, dt in ipairs(steps) do
	if dt ~= 0 then
		stepped = stepped + 1
		check.near(dt, 1 / 60, "one step of the debugger's 60 per second", 1e-6)
	end
end
check.equal(stepped, 1, "exactly one update is stepped")

vx.DebuggerPauseScene(false)
local resumed = frames(3)
check.equal(resumed[3], 0.25, "running again")
vx.SetEnableDebugger(false)

scene = nil
system = nil
collectgarbage()
plus:RenderUninit()
print("the debugger paused, stepped and released the scene")
