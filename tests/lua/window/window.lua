-- The Lua class Window: a record made from Lua, the visibility constants in the class and in the
-- module, and the constructor's argument count.
local check = require("support.assertions")
local W = vx.Window

check.equal(type(W()), "userdata", "a new record")
check.equal(getmetatable(W()) == getmetatable(W()), true, "records share their class")

check.cases({
	{ name = "Windowed", value = 0 },
	{ name = "Undecorated", value = 1 },
	{ name = "Fullscreen", value = 2 },
	{ name = "Hidden", value = 3 },
}, function(case)
	check.equal(W[case.name], case.value, "class constant")
	check.equal(vx["Window_" .. case.name], case.value, "module constant")
end)

check.cases({
	{ name = "one argument", call = function() return W(1) end,
		message = "Error in vx::Window::Window expected 0..0 args, got 1" },
	{ name = "two arguments", call = function() return W(nil, "x") end,
		message = "Error in vx::Window::Window expected 0..0 args, got 2" },
}, function(case) check.raises_exactly(case.message, case.call) end)

-- The record has no methods: only the constants are members.
check.equal(W().GetHandle, nil, "no method")
check.equal(W().Destroy, nil, "no method")
print("Window binds its record and constants")
