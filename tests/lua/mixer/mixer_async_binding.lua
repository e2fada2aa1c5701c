-- The Lua class MixerAsync: its constructor and affinity, every method answered through the future
-- class of its result, the forms with and without a channel state, and the errors of wrong
-- arguments; first without task workers (each call runs before it returns), then with them. On
-- OpenAL Soft's null output, in a scratch folder of its own.
local check = require("support.assertions")
local wave_files = require("support.wave_files")
local wait_until = require("support.deadline").wait_until
local S = vx.MixerChannelState

vx.LoadPlugins()
vx.MountFileDriver(vx.StdFileDriver(sys.cwd, true), "@here/")
wave_files.write("tone.wav", wave_files.never_silent(4800))

local mixer = vx.ALMixer()

-- Construction: a mixer and an optional affinity, the first byte of a string.
local constructor_prototypes = "Wrong arguments for overloaded function 'new_MixerAsync'\n" ..
	"  Possible C/C++ prototypes are:\n" ..
	"    vx::audio::MixerAsync::MixerAsync(vx::audio::Mixer *,vx::task_affinity)\n" ..
	"    vx::audio::MixerAsync::MixerAsync(vx::audio::Mixer *)\n"
check.cases({
	{ name = "no mixer", call = function() return vx.MixerAsync() end, message = constructor_prototypes },
	{ name = "three arguments", call = function() return vx.MixerAsync(mixer, "\1", 1) end,
		message = constructor_prototypes },
	{ name = "nil mixer", call = function() return vx.MixerAsync(nil) end,
		message = "Error in vx::audio::MixerAsync::MixerAsync (arg 1), expected 'vx::audio::Mixer *' got 'nil'" },
	{ name = "nil mixer with an affinity", call = function() return vx.MixerAsync(nil, "\1") end,
		message = "Error in vx::audio::MixerAsync::MixerAsync (arg 1), expected 'vx::audio::Mixer *' got 'nil'" },
	{ name = "another class", call = function() return vx.MixerAsync(S()) end,
		message = "Error in new_MixerAsync (arg 1), expected 'vx::audio::Mixer *' got 'vx::audio::MixerChannelState *'" },
	{ name = "nil affinity", call = function() return vx.MixerAsync(mixer, nil) end,
		message = "Error in vx::audio::MixerAsync::MixerAsync (arg 2), expected 'vx::task_affinity' got 'nil'" },
	{ name = "a table as affinity", call = function() return vx.MixerAsync(mixer, {}) end,
		message = "Error in vx::audio::MixerAsync::MixerAsync (arg 2), expected 'vx::task_affinity' got 'table'" },
}, function(case) check.raises_exactly(case.message, case.call) end)

-- Each front holds one reference to the mixer, and gives the mixer back with one of its own.
for _, affinity in ipairs({ "\2", "", 1, "\255" }) do
	local other = vx.MixerAsync(mixer, affinity)
	check.contains(tostring(other), "MixerAsync", "made with an affinity")
	check.equal(other:get_refcount(), 1, "the box holds the front's one reference")
	check.equal(mixer:get_refcount(), 2, "the front holds the mixer")
	local fronted = other:GetMixer()
	check.equal(swig_equals(fronted, mixer), true, "the same mixer")
	check.equal(mixer:get_refcount(), 3, "the value holds a reference")
	fronted, other = nil, nil
	collectgarbage()
end
check.equal(mixer:get_refcount(), 1, "every front released the mixer")

-- Without task workers every call has run when it returns.
local front = vx.MixerAsync(mixer)
local opened = front:Open()
check.contains(tostring(opened), "FutureBool", "a future of the answer")
check.equal({ opened:is_ready(), opened:get() }, { true, true }, "opened at once")
local function answers(what, future, class)
	check.contains(tostring(future), class, what .. " answers a " .. class)
	return future:get()
end
front:SetMasterVolume(0.5)
check.equal(answers("GetMasterVolume", front:GetMasterVolume(), "FutureFloat"), 0.5)
check.equal(answers("Start", front:Start(nil), "FutureInt"), -1, "no sound, no channel")
check.equal(front:Start(nil, S()):get(), -1, "no sound with a state")
check.equal(answers("Stream", front:Stream(nil), "FutureInt"), -1, "no path")
check.equal(front:Stream("@here/nothing.wav", S(1, 0.5)):get(), -1, "no codec reads it")
check.equal(answers("GetPlayState", front:GetPlayState(-1), "FutureMixerPlayState"), vx.MixerStateInvalidChannel)
check.equal(front:GetPlayState(2 ^ 40):get(), vx.MixerStateInvalidChannel, "a channel past 32 bits")
check.equal(answers("GetChannelState", front:GetChannelState(64), "FutureMixerChannelState").priority, 63,
	"the default state of an invalid channel")
check.equal(answers("GetChannelPosition", front:GetChannelPosition(-1), "FutureTime"), vx.time(0),
	"an invalid channel is at 0")
local listener = vx.Matrix4()
listener:SetTranslation(vx.Vector3(1, 2, 3))
front:SetListener(listener)
check.equal(getmetatable(answers("GetListener", front:GetListener(), "FutureMatrix4")), getmetatable(listener),
	"a Matrix4")
check.equal(front:LoadSound("@here/nothing.wav"), nil, "no codec reads the file: nil at once")
check.equal(front:LoadSound(nil), nil, "no path")
front:SetChannelState(0, S())
front:SetChannelStreamDataTransform(0, vx.Matrix4())
front:FlushChannelBuffers(0)
front:Stop(0) front:Pause(1) front:Resume(2) front:StopAll()
front:SeekStream(3, vx.time(0)) front:SetStreamLoopPoint(3, vx.time(1))
front:FreeSound(nil)

-- A sound loaded through the front plays on a channel; the form without a state takes the
-- default state's value at the call.
local sound = front:LoadSound("@here/tone.wav")
assert(sound, "the codec reads the WAV")
wait_until("the sound", function() return sound:IsReady() end)
vx.Mixer.default_channel_state = S(40, 0.25)
local channel = front:Start(sound):get()
check.equal(channel >= 0, true, "a channel")
check.near(front:GetChannelState(channel):get().volume, 0.25, "the default's volume", 1e-6)
wait_until("the end of the sound", function() return front:GetPlayState(channel):get() == vx.MixerStopped end)
channel = front:Start(sound, S(63, 0.75)):get()
check.near(front:GetChannelState(channel):get().volume, 0.75, "the given state's volume", 1e-6)
front:Stop(channel)
check.equal(front:GetPlayState(channel):get(), vx.MixerStopped, "stopped")

-- Errors of the methods: the engine's names in counts and types, the wrapper's in conversions.
local function overloads(name, first, second)
	return "Wrong arguments for overloaded function 'MixerAsync_" .. name .. "'\n" ..
		"  Possible C/C++ prototypes are:\n    " .. first .. "\n    " .. second .. "\n"
end
check.cases({
	{ function() front:Start() end, overloads("Start",
		"vx::audio::MixerAsync::Start(vx::audio::Sound *,vx::audio::MixerChannelState)",
		"vx::audio::MixerAsync::Start(vx::audio::Sound *)") },
	{ function() front:Stream("a", S(), 1) end, overloads("Stream",
		"vx::audio::MixerAsync::Stream(char const *,vx::audio::MixerChannelState)",
		"vx::audio::MixerAsync::Stream(char const *)") },
	{ function() front:Start(nil, nil) end,
		"Error in vx::audio::MixerAsync::Start (arg 3), expected 'vx::audio::MixerChannelState' got 'nil'" },
	{ function() front:Start(S()) end,
		"Error in MixerAsync_Start (arg 2), expected 'vx::audio::Sound *' got 'vx::audio::MixerChannelState *'" },
	{ function() front:Stream({}) end,
		"Error in vx::audio::MixerAsync::Stream (arg 2), expected 'char const *' got 'table'" },
	{ function() front.GetPlayState(nil, 1) end,
		"Error in vx::audio::MixerAsync::GetPlayState (arg 1), expected 'vx::audio::MixerAsync *' got 'nil'" },
	{ function() front:GetPlayState("x") end,
		"Error in vx::audio::MixerAsync::GetPlayState (arg 2), expected 'vx::audio::MixerChannel' got 'string'" },
	{ function() front:GetPlayState() end, "Error in vx::audio::MixerAsync::GetPlayState expected 2..2 args, got 1" },
	{ function() front:SetMasterVolume() end,
		"Error in vx::audio::MixerAsync::SetMasterVolume expected 2..2 args, got 1" },
	{ function() front:SetChannelState(0, nil) end,
		"Error in vx::audio::MixerAsync::SetChannelState (arg 3), expected 'vx::audio::MixerChannelState' got 'nil'" },
	{ function() front:SeekStream(0, nil) end,
		"Error in vx::audio::MixerAsync::SeekStream (arg 3), expected 'vx::time' got 'nil'" },
	{ function() front:SetStreamLoopPoint(0, 5) end,
		"Error in vx::audio::MixerAsync::SetStreamLoopPoint (arg 3), expected 'vx::time' got 'number'" },
	{ function() front:SetListener(nil) end,
		"Error in vx::audio::MixerAsync::SetListener (arg 2), expected 'vx::Matrix4 const &' got 'nil'" },
	{ function() front:SetChannelStreamDataTransform(0, S()) end,
		"Error in MixerAsync_SetChannelStreamDataTransform (arg 3), expected 'vx::Matrix4 *' got 'vx::audio::MixerChannelState *'" },
	{ function() front:FreeSound(front) end,
		"Error in MixerAsync_FreeSound (arg 2), expected 'vx::audio::Sound *' got 'vx::audio::MixerAsync *'" },
}, function(c) check.raises_exactly(c[2], c[1]) end)

-- With task workers the calls run on the mixer's worker, in order. A state read from the default
-- at the call is a copy: changing the default afterwards does not reach the call still queued.
vx.GetTaskSystem():CreateWorkers()
for round = 1, 20 do
	vx.Mixer.default_channel_state = S(50, 0.125)
	local started = front:Start(sound)
	vx.Mixer.default_channel_state.volume = 1
	local queued = front:GetChannelState(started:get())
	check.near(queued:get().volume, 0.125, "round " .. round, 1e-6)
	front:StopAll()
end
vx.Mixer.default_channel_state = S()
local closed = front:Close()
check.contains(tostring(closed), "FutureVoid", "a future of nothing")
check.equal(closed:get(), nil, "closed")
front, sound = nil, nil
collectgarbage()
vx.GetTaskSystem():WaitAllTasks()
