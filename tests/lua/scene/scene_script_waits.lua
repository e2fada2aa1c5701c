-- A logic script (`this` is its node) that drives its own scene's frame from its Update (a wait, an update, a commit,
-- a whole frame, a dispose) would wait for itself: each raises a Lua error in the script (which
-- then leaves the scene's lists, as any failed script does), and the frames go on, without task
-- workers and with them. Run under the test's timeout, a hang fails.
local check = require("support.assertions")

vx.MountFileDriver(vx.StdFileDriver(sys.cwd, true), "@scratch/")
local function Write(name, text)
	local file = assert(io.open(name, "w"))
	file:write(text)
	file:close()
end
local calls = {
	{ "this:GetScene()", "WaitUpdate" },
	{ "this:GetScene()", "WaitCommit" },
	{ "this:GetScene()", "UpdateAndCommitWaitAll" },
	{ "this:GetScene()", "Update" },
	{ "this:GetScene()", "Commit" },
	{ "this:GetScene()", "Dispose" },
	{ "this:GetScene():GetSystem('Script')", "WaitUpdate" },
	{ "this:GetScene():GetSystem('Script')", "WaitCommit" },
}
-- Each script reaches its call (the method exists), which must raise rather than return or hang.
for i, call in ipairs(calls) do
	Write("call_" .. i .. ".lua", table.concat({
		"asked = false", "finished = false", "function Update(dt)",
		"\tlocal target = " .. call[1], "\tassert(target." .. call[2] .. ", 'no such method')",
		"\tasked = true", "\ttarget:" .. call[2] .. "()", "\tfinished = true", "end", ""
	}, "\n"))
end
Write("counter.lua", "updates = 0\nfunction Update(dt) updates = updates + 1 end\n")

local function Run(frames)
	local scene = vx.Scene()
	scene:SetupCoreSystemsAndComponents(nil)
	local system = vx.LuaSystem(vx.ScriptEngineEnv(nil, nil, nil))
	check.equal(system:Open(), true)
	scene:AddSystem(system)
	local scripts = {}
	for i = 1, #calls do
		local node = vx.Node("call " .. i)
		scripts[i] = vx.LogicScript("@scratch/call_" .. i .. ".lua")
		node:AddComponent(scripts[i])
		scene:AddNode(node)
	end
	local counting = vx.Node("counter")
	local counter = vx.LogicScript("@scratch/counter.lua")
	counting:AddComponent(counter)
	scene:AddNode(counting)
	scene:Commit()
	scene:WaitCommit()
	for _ = 1, frames do
		scene:UpdateAndCommitWaitAll()
	end
	for i, script in ipairs(scripts) do
		local what = calls[i][1] .. ":" .. calls[i][2]
		check.equal(script:BlockingGet("asked"), true, what .. " was asked for")
		check.equal(script:BlockingGet("finished"), false, what .. " raised")
	end
	check.equal(counter:BlockingGet("updates"), frames, "the other script ran at every frame")
	check.equal(#scene:GetNodes(), #calls + 1, "the dispose asked for did not run")
	-- The scene is driven as before.
	scene:UpdateAndCommitWaitAll()
	check.equal(counter:BlockingGet("updates"), frames + 1)
	system:Close()
end

Run(4)
vx.GetTaskSystem():CreateWorkers()
Run(4)
vx.GetTaskSystem():DeleteWorkers()
print("a scene script cannot drive its own frame, and the frames go on")
