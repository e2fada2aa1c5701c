-- A logic script that drives its own scene's frame from its Update (a wait, an update, a commit,
-- a whole frame, a dispose) would wait for itself: each raises a Lua error in the script, and the
-- frames go on, without task workers and with them. Run under the test's timeout, a hang fails.
local check = require("support.assertions")

vx.MountFileDriver(vx.StdFileDriver(sys.cwd, true), "@scratch/")
local file = assert(io.open("driver.lua", "w"))
file:write([[
steps = 0
finished = 0
function Update(dt)
	steps = steps + 1
	local scene, system = this:GetNode():GetScene(), this:GetSceneSystem()
	local calls = {
		function() scene:WaitUpdate() end,
		function() scene:WaitCommit() end,
		function() scene:UpdateAndCommitWaitAll() end,
		function() scene:Update() end,
		function() scene:Commit() end,
		function() scene:Dispose() end,
		function() system:WaitUpdate() end,
		function() system:WaitCommit() end,
	}
	local call = calls[(steps - 1) % #calls + 1]
	call()
	-- Never reached: each call raised.
	finished = finished + 1
end
]])
file:close()

local function Run(frames)
	local scene = vx.Scene()
	scene:SetupCoreSystemsAndComponents(nil)
	local system = vx.LuaSystem(vx.ScriptEngineEnv(nil, nil, nil))
	check.equal(system:Open(), true)
	scene:AddSystem(system)
	local errors = {}
	local node = vx.Node("driver")
	local script = vx.LogicScript("@scratch/driver.lua")
	node:AddComponent(script)
	scene:AddNode(node)
	scene:Commit()
	scene:WaitCommit()
	for _ = 1, frames do
		scene:UpdateAndCommitWaitAll()
	end
	check.equal(script:BlockingGet("steps"), frames, "every frame ran the script")
	check.equal(script:BlockingGet("finished"), 0, "every call raised")
	check.equal(#scene:GetNodes(), 1, "the dispose asked for did not run")
	-- The scene is driven as before.
	check.equal(scene:WaitUpdate(), true)
	system:Close()
end

Run(16)
vx.GetTaskSystem():CreateWorkers()
Run(16)
vx.GetTaskSystem():DeleteWorkers()
print("a scene script cannot drive its own frame, and the frames go on")
