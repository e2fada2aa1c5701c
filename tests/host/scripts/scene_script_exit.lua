-- Drives a scene whose logic script calls os.exit(7) at its third update, for ten frames, with
-- task workers when the first argument says so: the run ends with 7 after that frame.
vx.MountFileDriver(vx.StdFileDriver(sys.cwd, true), "@here/")
if sys.argv[1] == "workers" then
	vx.GetTaskSystem():CreateWorkers()
end
local scene = vx.Scene()
scene:SetupCoreSystemsAndComponents(nil)
local system = vx.LuaSystem(vx.ScriptEngineEnv(nil, nil, nil))
assert(system:Open())
scene:AddSystem(system)
local node = vx.Node("exits")
node:AddComponent(vx.LogicScript("@here/exits_at_third_update.lua"))
scene:AddNode(node)
for frame = 1, 10 do
	scene:UpdateAndCommitWaitAll()
	print("frame " .. frame .. " done")
end
print("after the frames")
