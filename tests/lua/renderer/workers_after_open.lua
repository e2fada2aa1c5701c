-- A renderer the script opened before any task worker existed keeps its graphics context bound to
-- the script's thread; workers started then would get its graphics work without the context, so
-- they are refused until it is closed. A renderer opened on a worker through the asynchronous
-- front holds its context on no thread of the script's, so its workers may be deleted and made
-- again.
local check = require("support.assertions")

local tasks = vx.GetTaskSystem()
local renderer = vx.EglRenderer()
check.equal(renderer:Open(16, 16), true)
check.raises_exactly("Cannot create task workers while the open renderer's graphics context is bound to this " ..
	"thread: its graphics work would run on a worker without it", function() tasks:CreateWorkers() end)
-- The renderer goes on working on this thread.
renderer:Clear({ 0, 1, 0 })
renderer:Close()
tasks:CreateWorkers()
renderer = nil
collectgarbage()
tasks:WaitAllTasks()

renderer = vx.EglRenderer()
local front = vx.GpuRendererAsync(renderer)
check.equal(front:Open(16, 16):get(), true, "opens on a worker")
tasks:DeleteWorkers()
tasks:CreateWorkers()
front:Clear({ 0, 1, 0 })
local picture = vx.Picture()
check.equal(front:CaptureFramebuffer(picture):get(), true, "captures on the new worker")
check.near(picture:GetPixelRGBA(8, 8), { x = 0, y = 1, z = 0, w = 1 }, "drawn by the new worker", 0.5 / 255)
front:Close()
front, renderer = nil, nil
collectgarbage()
tasks:WaitAllTasks()
print("task workers beside an open renderer")
