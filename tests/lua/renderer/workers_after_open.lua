-- A renderer the script opened before any task worker existed keeps its graphics context on the
-- script's thread; workers started then would get its graphics work without the context, so they
-- are refused until it is closed.
local check = require("support.assertions")

local tasks = vx.GetTaskSystem()
local renderer = vx.EglRenderer()
check.equal(renderer:Open(16, 16), true)
check.raises_exactly("Cannot create task workers while a renderer is open on this thread",
	function() tasks:CreateWorkers() end)
-- The renderer goes on working on this thread.
renderer:Clear({ 0, 1, 0 })
renderer:Close()
tasks:CreateWorkers()
renderer = nil
collectgarbage()
tasks:WaitAllTasks()
