-- The Lua class task_system: the engine's scheduler, its workers and its wait, never owned.
local check = require("support.assertions")

check.equal(vx.any_task_worker, -1, "any_task_worker")
check.equal(vx.default_task_priority, 0, "default_task_priority")

local tasks = vx.GetTaskSystem()
assert(tasks ~= nil, "the engine has a task system")
check.equal(rawequal(tasks, vx.GetTaskSystem()), false, "each call gives a new box")
tasks:WaitAllTasks() -- nothing queued: returns at once
tasks:DeleteWorkers()
tasks:WaitAllTasks() -- without workers queued tasks run on the caller
tasks:CreateWorkers()
tasks:WaitAllTasks()
tasks = nil
collectgarbage() -- collecting the box leaves the scheduler alone
vx.GetTaskSystem():WaitAllTasks()

local T = vx.GetTaskSystem()
check.cases({
	{ name = "GetTaskSystem count", call = function() vx.GetTaskSystem(1) end,
		message = "Error in GetTaskSystem expected 0..0 args, got 1" },
	{ name = "CreateWorkers count", call = function() vx.GetTaskSystem():CreateWorkers(4) end,
		message = "Error in vx::task_system::CreateWorkers expected 1..1 args, got 2" },
	{ name = "WaitAllTasks nil", call = function() T.WaitAllTasks(nil) end,
		message = "Error in vx::task_system::WaitAllTasks (arg 1), expected 'vx::task_system *' got 'nil'" },
	{ name = "DeleteWorkers number", call = function() T.DeleteWorkers(1) end,
		message = "Error in vx::task_system::DeleteWorkers (arg 1), expected 'vx::task_system *' got 'number'" },
	{ name = "CreateWorkers other class", call = function() T.CreateWorkers(vx.time()) end,
		message = "Error in task_system_CreateWorkers (arg 1), expected 'vx::task_system *' got 'vx::time *'" },
	{ name = "no constructor", call = function() vx.task_system() end, message = "attempt to call" },
}, function(case) check.raises(case.message, case.call) end)
print("task_system binds its members")
