-- The Lua classes of the mixer, its channel states, sounds, the codec registry and audio data: their
-- constants, constructors, attributes, variables, conversions and errors, on OpenAL Soft's null
-- output.
local check = require("support.assertions")
local S = vx.MixerChannelState

-- Constants, as class members and as module members.
for _, c in ipairs({
	{ "Mixer_default_priority", 63 }, { "Mixer_ChannelError", -1 }, { "ALMixer_max_channel", 64 },
	{ "MixerNoLoop", 0 }, { "MixerRepeat", 1 }, { "MixerLoopInvalidChannel", 2 },
	{ "MixerStopped", 0 }, { "MixerPlaying", 1 }, { "MixerPaused", 2 }, { "MixerStateInvalidChannel", 3 },
	{ "AudioFormat_PCM", 0 }, { "AudioFormat_WiiADPCM", 1 },
	{ "AudioData_Ready", 0 }, { "AudioData_Ended", 1 }, { "AudioData_Disconnected", 2 },
}) do
	check.equal(vx[c[1]], c[2], c[1])
	local class, name = c[1]:match("^(%a+)_(.+)$")
	if class then check.equal(vx[class][name], c[2], class .. "." .. name) end
end

-- The constructor's forms: the fields each sets, the others at their defaults.
local function fields(s)
	return { s.priority, s.volume, s.loop_mode, s.pitch, s.panning,
		s.position.x, s.position.y, s.position.z, s.velocity.x, s.velocity.y, s.velocity.z }
end
local v = vx.Vector3
for _, c in ipairs({
	{ {}, { 63, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0 } },
	{ { 7 }, { 7, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0 } },
	{ { 7, 0.5 }, { 7, 0.5, 0, 1, 0, 0, 0, 0, 0, 0, 0 } },
	{ { 7, 0.5, 1 }, { 7, 0.5, 1, 1, 0, 0, 0, 0, 0, 0, 0 } },
	{ { 7, 0.5, 1, 2 }, { 7, 0.5, 1, 2, 0, 0, 0, 0, 0, 0, 0 } },
	{ { 7, 0.5, 1, 2, 0.25 }, { 7, 0.5, 1, 2, 0.25, 0, 0, 0, 0, 0, 0 } },
	{ { 7, { 1, 2, 3 } }, { 7, 1, 0, 1, 0, 1, 2, 3, 0, 0, 0 } },
	{ { 7, v(1, 2, 3), { 4, 5, 6 } }, { 7, 1, 0, 1, 0, 1, 2, 3, 4, 5, 6 } },
	{ { 7, v(1, 2, 3), v(4, 5, 6), 0.5 }, { 7, 0.5, 0, 1, 0, 1, 2, 3, 4, 5, 6 } },
	{ { 7, { 1, 2, 3 }, { 4, 5, 6 }, 0.5, 1 }, { 7, 0.5, 1, 1, 0, 1, 2, 3, 4, 5, 6 } },
	{ { 7, { 1, 2, 3 }, { 4, 5, 6 }, 0.5, 1, 2 }, { 7, 0.5, 1, 2, 0, 1, 2, 3, 4, 5, 6 } },
	{ { 300 }, { 44, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0 } },
	-- A loop mode is kept in its low 8 bits as the priority is, in both forms.
	{ { 7, 0.5, 300 }, { 7, 0.5, 44, 1, 0, 0, 0, 0, 0, 0, 0 } },
	{ { 7, { 1, 2, 3 }, { 4, 5, 6 }, 0.5, 256 + 1, 2 }, { 7, 0.5, 1, 2, 0, 1, 2, 3, 4, 5, 6 } },
	-- Past 32 bits both saturate before they are cut to 8 bits.
	{ { 2 ^ 32 + 5, 0.5, 2 ^ 32 + 5 }, { 255, 0.5, 255, 1, 0, 0, 0, 0, 0, 0, 0 } },
}) do
	check.equal(fields(S(unpack(c[1]))), c[2], "MixerChannelState(" .. #c[1] .. " arguments)")
end

-- Errors of the constructor.
for _, c in ipairs({
	{ { -1 }, "number must not be negative" },
	{ { "x" }, "Error in vx::audio::MixerChannelState::MixerChannelState (arg 1), expected 'vx::audio::MixerPriority' got 'string'" },
	{ { 1, "x" }, "Error in new_MixerChannelState (arg 2), expected 'vx::Vector3 const &' got 'string'" },
	{ { 1, { 1, 2, 3 }, 5 }, "Error in vx::audio::MixerChannelState::MixerChannelState (arg 2), expected 'float' got 'table'" },
	{ { 1, 0.5, { 1, 2, 3 }, 1 }, "Error in new_MixerChannelState (arg 2), expected 'vx::Vector3 const &' got 'number'" },
	{ { 1, {}, {}, 1, 1, 1 }, "Error in new_MixerChannelState (arg 2), expected 'vx::Vector3 const &' got 'table'" },
	{ { 1, 2, 3, 4, 5, 6, 7 }, "Wrong arguments for overloaded function 'new_MixerChannelState'\n" ..
		"  Possible C/C++ prototypes are:\n" ..
		"    vx::audio::MixerChannelState::MixerChannelState()\n" ..
		"    vx::audio::MixerChannelState::MixerChannelState(vx::audio::MixerPriority,float,vx::audio::MixerLoopMode,float,float)\n" ..
		"    vx::audio::MixerChannelState::MixerChannelState(vx::audio::MixerPriority,float,vx::audio::MixerLoopMode,float)\n" ..
		"    vx::audio::MixerChannelState::MixerChannelState(vx::audio::MixerPriority,float,vx::audio::MixerLoopMode)\n" ..
		"    vx::audio::MixerChannelState::MixerChannelState(vx::audio::MixerPriority,float)\n" ..
		"    vx::audio::MixerChannelState::MixerChannelState(vx::audio::MixerPriority)\n" ..
		"    vx::audio::MixerChannelState::MixerChannelState(vx::audio::MixerPriority,vx::Vector3 const &,vx::Vector3 const &,float,vx::audio::MixerLoopMode,float)\n" ..
		"    vx::audio::MixerChannelState::MixerChannelState(vx::audio::MixerPriority,vx::Vector3 const &,vx::Vector3 const &,float,vx::audio::MixerLoopMode)\n" ..
		"    vx::audio::MixerChannelState::MixerChannelState(vx::audio::MixerPriority,vx::Vector3 const &,vx::Vector3 const &,float)\n" ..
		"    vx::audio::MixerChannelState::MixerChannelState(vx::audio::MixerPriority,vx::Vector3 const &,vx::Vector3 const &)\n" ..
		"    vx::audio::MixerChannelState::MixerChannelState(vx::audio::MixerPriority,vx::Vector3 const &)\n" },
}) do
	check.raises(c[2], S, unpack(c[1], 1, table.maxn(c[1])))
end

-- Attributes: numbers stored in their fields, priority in 8 bits; vectors as views into the state.
local s = S()
s.priority = 300
check.equal(s.priority, 44)
check.raises("number must not be negative", function() s.priority = -1 end)
-- The loop mode is kept in 8 bits the same way.
s.loop_mode = 300
check.equal(s.loop_mode, 44)
s.loop_mode = 256 + vx.MixerRepeat
check.equal(s.loop_mode, vx.MixerRepeat)
check.raises("number must not be negative", function() s.loop_mode = -1 end)
s.loop_mode = 1
s.volume, s.pitch, s.panning = 0.5, 2, -1
check.equal({ s.loop_mode, s.volume, s.pitch, s.panning }, { 1, 0.5, 2, -1 })
local position = s.position
position.y = 42
check.equal(s.position.y, 42, "a component written through the view changes the state")
s.velocity = { 1, 2, 3 }
check.equal({ s.velocity.x, s.velocity.y, s.velocity.z }, { 1, 2, 3 }, "a table copied into the field")
s.position = v(7, 8, 9)
check.equal(position.x, 7, "the view sees a later write")
check.raises("Error in MixerChannelState_position_set (arg 2), expected 'vx::Vector3 *' got 'nil'",
	function() s.position = nil end)
-- The view keeps its state alive once every other reference is gone.
local view = S(1, { 3, 4, 5 }).position
collectgarbage()
collectgarbage()
check.equal({ view.x, view.y, view.z }, { 3, 4, 5 })

-- The default states: views of the variables; assignment copies; nil is refused.
local saved = S()
saved.volume = vx.Mixer.default_channel_state.volume
check.equal(vx.Mixer.repeat_channel_state.loop_mode, vx.MixerRepeat)
vx.Mixer_default_channel_state.volume = 0.25
check.equal(vx.Mixer.default_channel_state.volume, 0.25, "the module variable and the class static are one")
local assigned = S(9, 0.75)
vx.Mixer.default_channel_state = assigned
assigned.volume = 0.1
check.equal(vx.Mixer_default_channel_state.volume, 0.75, "assignment copies")
check.equal(vx.Mixer_default_channel_state.priority, 9)
check.raises("expected 'vx::audio::MixerChannelState *' got 'nil'",
	function() vx.Mixer.default_channel_state = nil end)
check.raises("expected 'vx::audio::MixerChannelState *' got 'nil'",
	function() vx.Mixer_repeat_channel_state = nil end)
vx.Mixer.default_channel_state = S()

-- The registries: the process's one is not owned; a script's own is empty.
check.equal(vx.GetAudioIO():Open("nothing.wav"), nil, "no codec accepts the file")
check.equal(vx.AudioIO():GetSupportedExt(), "")
check.equal(vx.AudioIO():Open("x.wav", "SNDFILE"), nil)
check.raises("Error in vx::AudioIO::Open (arg 3), expected 'char const *' got 'table'", vx.AudioIO().Open, vx.AudioIO(), "x", {})
check.raises("expected 'vx::AudioData *' got 'nil'", vx.ExtractAudioData, nil)

-- A mixer never opened, then open, then closed, takes every call.
local mixer = vx.ALMixer()
local function every_call(m)
	m:SetMasterVolume()
	m:GetMasterVolume()
	check.equal(m:Start(nil), -1, "no sound")
	check.equal(m:StreamData(nil), -1, "no data")
	check.equal(m:Stream(nil), -1, "no path")
	check.equal(m:Stream("nothing.wav", S()), -1)
	check.equal(m:GetPlayState(-1), vx.MixerStateInvalidChannel)
	check.equal(m:GetPlayState(2 ^ 40), vx.MixerStateInvalidChannel)
	check.equal(getmetatable(m:GetChannelState(64)), getmetatable(S()), "an owned copy")
	m:SetChannelState(-1, S())
	m:GetChannelPosition(65)
	m:Stop(0) m:Pause(1) m:Resume(2) m:StopAll()
	m:SetStreamLoopPoint(3, vx.time(1)) m:SeekStream(3, vx.time(0))
	m:SetChannelStreamDataTransform(0, vx.Matrix4())
	m:SetListener(m:GetListener())
	check.equal(m:LoadSound(nil), nil)
	check.equal(m:LoadSound("nothing.wav"), nil)
	m:FreeSound(nil)
end
every_call(mixer)
check.equal(mixer:Open(), true)
mixer:SetMasterVolume(0.5)
check.equal(mixer:GetMasterVolume(), 0.5)
mixer:SetMasterVolume()
check.equal(mixer:GetMasterVolume(), 1, "no argument sets 1")
every_call(mixer)
mixer:Close()
every_call(mixer)

-- Errors of the methods: the engine's names in counts and types, the wrapper's in conversions.
check.raises("Wrong arguments for overloaded function 'Mixer_Start'\n  Possible C/C++ prototypes are:\n" ..
	"    vx::audio::Mixer::Start(vx::audio::Sound *,vx::audio::MixerChannelState)\n" ..
	"    vx::audio::Mixer::Start(vx::audio::Sound *)\n", mixer.Start, mixer)
check.raises("Error in vx::audio::Mixer::Start (arg 3), expected 'vx::audio::MixerChannelState' got 'nil'",
	mixer.Start, mixer, nil, nil)
check.raises("Error in Mixer_Start (arg 2), expected 'vx::audio::Sound *' got 'vx::audio::MixerChannelState *'",
	mixer.Start, mixer, S())
check.raises("Error in vx::audio::Mixer::GetPlayState (arg 1), expected 'vx::audio::Mixer *' got 'nil'",
	mixer.GetPlayState, nil, 1)
check.raises("Error in vx::audio::Mixer::GetPlayState (arg 2), expected 'vx::audio::MixerChannel' got 'string'",
	mixer.GetPlayState, mixer, "x")
check.raises("Error in vx::audio::Mixer::GetPlayState expected 2..2 args, got 1", mixer.GetPlayState, mixer)
check.raises("Error in vx::audio::Mixer::SetMasterVolume (arg 2), expected 'float' got 'table'",
	mixer.SetMasterVolume, mixer, {})
check.raises("Error in Mixer_StreamData (arg 2), expected 'vx::AudioData *' got", mixer.StreamData, mixer, mixer)
check.equal(mixer:get_refcount(), 1, "the box holds one reference")
mixer = nil
collectgarbage()
