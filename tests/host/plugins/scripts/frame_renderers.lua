-- Frame renderers of loaded plug-ins from a script: the names, the boxes and their references.
-- A script's remove_ref releases only what its add_ref took, so the engine's renderer survives.
local check = require("support.assertions")

local folder = sys.argv[1]
check.equal(vx.GetAvailableFrameRenderers(), {}, "none before loading")
vx.LoadPlugins(folder)

local names = vx.GetAvailableFrameRenderers()
table.sort(names)
check.equal(names, { "RendererA", "RendererB" }, "names")
check.equal(vx.GetFrameRenderer("rendererb"), nil, "names compare exactly")

local renderer = vx.GetFrameRenderer("RendererA")
check.equal(swig_type(renderer), "vx::core::IFrameRenderer *", "the box's type")
check.raises_exactly("Error in shared_object_get_refcount (arg 1), expected 'vx::shared_object *' got 'vx::Vector3 *'",
	renderer.get_refcount, vx.Vector3())
local held = renderer:get_refcount()
local second = vx.GetFrameRenderer("RendererA")
check.equal(renderer:get_refcount(), held + 1, "each box holds one reference")
second = nil
collectgarbage()
check.equal(renderer:get_refcount(), held, "a collected box released its reference")

renderer:add_ref()
check.equal(renderer:get_refcount(), held + 1, "add_ref")
renderer:remove_ref()
check.equal(renderer:get_refcount(), held, "remove_ref balances add_ref")
for _ = 1, 3 do
	check.raises_exactly("Error in vx::shared_object::remove_ref: no reference taken by add_ref to release",
		renderer.remove_ref, renderer)
end
check.equal(renderer:get_refcount(), held, "an unbalanced remove_ref releases nothing")

vx.StartTrackingSharedObject(renderer)
vx.StopTrackingSharedObject(renderer)
vx.LogSharedObjectReferences(renderer, "why")

-- A plug-in's renderer that needs nothing of the render system initialises without one.
check.equal(renderer:Initialize(nil), true, "Initialize")
check.raises_exactly("Error in vx::core::IFrameRenderer::Initialize (arg 1), expected 'vx::core::IFrameRenderer *' got 'nil'",
	renderer.Initialize, nil, nil)
check.raises_exactly("Error in vx::core::IFrameRenderer::Initialize expected 2..2 args, got 1", renderer.Initialize, renderer)

-- A reference the script still holds when the state closes is released then.
renderer:add_ref()
renderer:add_ref()
check.equal(renderer:get_refcount(), held + 2, "two references taken")

check.cases({
	{ name = "add_ref count", call = function() renderer:add_ref(1) end,
		message = "Error in vx::shared_object::add_ref expected 1..1 args, got 2" },
	{ name = "remove_ref nil", call = function() renderer.remove_ref(nil) end,
		message = "Error in vx::shared_object::remove_ref (arg 1), expected 'vx::shared_object *' got 'nil'" },
	{ name = "get_refcount number", call = function() renderer.get_refcount(1) end,
		message = "Error in vx::shared_object::get_refcount (arg 1), expected 'vx::shared_object const *' got 'number'" },
	{ name = "add_ref other class", call = function() renderer.add_ref(vx.time()) end,
		message = "Error in shared_object_add_ref (arg 1), expected 'vx::shared_object *' got 'vx::time *'" },
}, function(case) check.raises_exactly(case.message, case.call) end)
print("frame renderers reached")
