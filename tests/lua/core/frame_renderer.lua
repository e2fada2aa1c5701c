-- The frame-renderer functions before any plug-in is loaded, and their errors.
local check = require("support.assertions")

check.equal(vx.GetAvailableFrameRenderers(), {}, "no frame renderer yet")
check.equal(vx.GetFrameRenderer("x"), nil, "unknown name")
check.equal(vx.GetFrameRenderer(nil), nil, "no name")
-- Frame renderers come from plug-ins only: the class has no constructor, and takes the shared
-- object's members.
check.equal(type(vx.IFrameRenderer), "table", "the class")
check.raises("attempt to call", vx.IFrameRenderer)
check.equal(select("#", vx.LoadPlugins("/nonexistent/folder")), 0, "a missing folder raises nothing")
check.equal(vx.GetAvailableFrameRenderers(), {}, "still none")

check.cases({
	{ name = "GetFrameRenderer count", call = function() vx.GetFrameRenderer() end,
		message = "Error in vx::core::GetFrameRenderer expected 1..1 args, got 0" },
	{ name = "GetFrameRenderer table", call = function() vx.GetFrameRenderer({}) end,
		message = "Error in vx::core::GetFrameRenderer (arg 1), expected 'char const *' got 'table'" },
	{ name = "GetAvailableFrameRenderers count", call = function() vx.GetAvailableFrameRenderers(1) end,
		message = "Error in vx::core::GetAvailableFrameRenderers expected 0..0 args, got 1" },
}, function(case) check.raises_exactly(case.message, case.call) end)
print("the frame-renderer functions are bound")
