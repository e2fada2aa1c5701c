-- The future classes from a script: handles made by a script hold no state, and every class
-- shares the members, their counts and argument errors. Ready futures of each kind are read in
-- the engine's own test of the binding, which can complete them.
local check = require("support.assertions")

local classes = {
	{ "FutureBool", "vx::future< bool >" }, { "FutureFloat", "vx::future< float >" },
	{ "FutureInt", "vx::future< int >" }, { "FutureUInt", "vx::future< uint >" },
	{ "FutureSize", "vx::future< size_t >" }, { "FutureTime", "vx::future< vx::time >" },
	{ "FutureVector2", "vx::future< vx::tVector2< float > >" }, { "FutureiVector2", "vx::future< vx::tVector2< int > >" },
	{ "FutureVector3", "vx::future< vx::Vector3 >" }, { "FutureMatrix4", "vx::future< vx::Matrix4 >" },
	{ "FuturefRect", "vx::future< vx::Rect< float > >" }, { "FutureNode", "vx::future< vx::core::Node * >" },
	{ "FutureMixerChannelState", "vx::future< vx::audio::MixerChannelState >" },
	{ "FutureMixerPlayState", "vx::future< vx::audio::MixerPlayState >" },
	{ "FutureRenderSystemTechnique", "vx::future< vx::render::RenderSystem::RenderTechnique >" },
	{ "FutureVoid", "vx::future< void >" },
}
check.cases(classes, function(case)
	local name, engine = case[1], case[2]
	local future = vx[name]()
	check.equal({ future:valid(), future:is_ready() }, { false, false }, name .. " made by a script")
	future:wait()
	check.equal(future:wait_for(0), vx.future_timeout, name .. " never becomes ready")
	check.equal(future:wait_for("5"), vx.future_timeout, name .. " a numeric string counts")
	check.equal(select("#", future:get()), name == "FutureVoid" and 0 or 1, name .. " results of get")
	check.equal(future:get(), nil, name .. " no value")
	check.raises_exactly("Error in " .. engine .. "::future expected 0..0 args, got 1", vx[name], 1)
	check.raises_exactly("Error in " .. engine .. "::valid expected 1..1 args, got 2", future.valid, future, 1)
	check.raises_exactly("Error in " .. engine .. "::wait_for expected 2..2 args, got 1", future.wait_for, future)
	check.raises_exactly("Error in " .. engine .. "::is_ready (arg 1), expected '" .. engine .. " const *' got 'nil'",
		future.is_ready, nil)
	check.raises_exactly("Error in " .. engine .. "::get (arg 1), expected '" .. engine .. " *' got 'number'",
		future.get, 1)
	check.raises_exactly("Error in " .. engine .. "::wait_for (arg 2), expected 'uint' got 'table'",
		future.wait_for, future, {})
	check.raises_exactly("number must not be negative", future.wait_for, future, -1)
end)
check.raises_exactly("Error in FutureBool_valid (arg 1), expected 'vx::future< bool > *' got 'vx::Vector3 *'",
	vx.FutureBool().valid, vx.Vector3())
check.raises_exactly("Error in FutureVoid_wait_for (arg 1), expected 'vx::future< void > *' got 'vx::future< bool > *'",
	vx.FutureVoid().wait_for, vx.FutureBool(), 1)
check.equal({ vx.future_ready, vx.future_timeout, vx.future_deferred }, { 0, 1, 2 }, "status constants")
print("futures bound")
