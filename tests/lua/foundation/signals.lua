-- The signal classes from a script: new signals without listeners, emission with each payload
-- kind, and the argument errors of every member. What listeners receive is checked in the
-- engine's own test of the binding, which can connect them.
local check = require("support.assertions")

local classes = {
	{ "VoidSignal", "vx::Signal0< void >", "Signal0", {} },
	{ "IntSignal", "vx::Signal1< int >", "Signal1", { 2.9 } },
	{ "StringSignal", "vx::Signal1< vx::string >", "Signal1", { 12 } },
	{ "StringStringSignal", "vx::Signal2< vx::string,vx::string >", "Signal2", { "a", {} } },
	{ "Vector3Signal", "vx::Signal1< vx::Vector3 & >", "Signal1", { { 1, 2, 3 } } },
	{ "Vector4Signal", "vx::Signal1< vx::Vector4 & >", "Signal1", { vx.Vector4(1, 2, 3, 4) } },
	{ "NodeSignal", "vx::Signal1< vx::core::NodeEvent & >", "Signal1" },
	{ "SceneSignal", "vx::Signal1< vx::core::SceneEvent & >", "Signal1" },
	{ "SceneRenderSystemSignal", "vx::Signal2< vx::core::Scene &,vx::render::RenderSystem & >", "Signal2" },
	{ "SceneSerializationSignal", "vx::Signal1< vx::core::SceneSerializationState & >", "Signal1" },
	{ "SceneDeserializationSignal", "vx::Signal1< vx::core::SceneDeserializationState & >", "Signal1" },
	{ "ScriptErrorSignal", "vx::Signal1< vx::core::ScriptError >", "Signal1" },
}
check.cases(classes, function(case)
	local name, engine, template, payload = case[1], case[2], case[3], case[4]
	local signal = vx[name]()
	check.equal(signal:GetListenerCount(), 0, name .. " starts without listeners")
	signal:DisconnectAll()
	if payload then signal:Emit(unpack(payload)) end
	check.equal(signal:GetListenerCount(), 0, name .. " still without listeners")
	check.raises_exactly("Error in " .. engine .. "::" .. template .. " expected 0..0 args, got 1", vx[name], 1)
	check.raises_exactly("Error in " .. engine .. "::GetListenerCount expected 1..1 args, got 0", signal.GetListenerCount)
	check.raises_exactly("Error in " .. engine .. "::DisconnectAll (arg 1), expected '" .. engine .. " *' got 'nil'",
		signal.DisconnectAll, nil)
	check.raises_exactly("Error in " .. engine .. "::GetListenerCount (arg 1), expected '" .. engine .. " *' got 'number'",
		signal.GetListenerCount, 1)
end)

check.cases({
	{ name = "int payload", call = function() return vx.IntSignal():Emit("x") end,
		message = "Error in vx::Signal1< int >::Emit (arg 2), expected 'int' got 'string'" },
	{ name = "emit on a number", call = function() return vx.VoidSignal().Emit(1) end,
		message = "Error in vx::Signal0< void >::Emit (arg 1), expected 'vx::Signal0< void > const *' got 'number'" },
	{ name = "void count", call = function() return vx.VoidSignal():Emit(1) end,
		message = "Error in vx::Signal0< void >::Emit expected 1..1 args, got 2" },
	{ name = "two strings count", call = function() return vx.StringStringSignal():Emit("a") end,
		message = "Error in vx::Signal2< vx::string,vx::string >::Emit expected 3..3 args, got 2" },
	{ name = "short vector", call = function() return vx.Vector3Signal():Emit({ 1, 2 }) end,
		message = "Error in Vector3Signal_Emit (arg 2), expected 'vx::Vector3 &' got 'table'" },
	{ name = "vector4 number", call = function() return vx.Vector4Signal():Emit(1) end,
		message = "Error in Vector4Signal_Emit (arg 2), expected 'vx::Vector4 &' got 'number'" },
	{ name = "node event nil", call = function() return vx.NodeSignal():Emit(nil) end,
		message = "Error in vx::Signal1< vx::core::NodeEvent & >::Emit (arg 2), expected 'vx::core::NodeEvent &' got 'nil'" },
	{ name = "scene event nil", call = function() return vx.SceneSignal():Emit(nil) end,
		message = "Error in vx::Signal1< vx::core::SceneEvent & >::Emit (arg 2), expected 'vx::core::SceneEvent &' got 'nil'" },
	{ name = "node event other class", call = function() return vx.NodeSignal():Emit(vx.Vector3()) end,
		message = "Error in NodeSignal_Emit (arg 2), expected 'vx::core::NodeEvent *' got 'vx::Vector3 *'" },
	{ name = "scene and render system", call = function() return vx.SceneRenderSystemSignal():Emit(vx.Vector3(), 1) end,
		message = "Error in vx::Signal2< vx::core::Scene &,vx::render::RenderSystem & >::Emit (arg 3), expected 'vx::render::RenderSystem &' got 'number'" },
	{ name = "save state", call = function() return vx.SceneSerializationSignal():Emit({}) end,
		message = "Error in vx::Signal1< vx::core::SceneSerializationState & >::Emit (arg 2), expected 'vx::core::SceneSerializationState &' got 'table'" },
	{ name = "script error", call = function() return vx.ScriptErrorSignal():Emit("x") end,
		message = "Error in vx::Signal1< vx::core::ScriptError >::Emit (arg 2), expected 'vx::core::ScriptError' got 'string'" },
	{ name = "other class as self", call = function() return vx.IntSignal().GetListenerCount(vx.VoidSignal()) end,
		message = "Error in IntSignal_GetListenerCount (arg 1), expected 'vx::Signal1< int > *' got 'vx::Signal0< void > *'" },
}, function(case) check.raises_exactly(case.message, case.call) end)
print("signals bound")
