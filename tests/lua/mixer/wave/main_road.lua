-- A script plays a WAV through the OpenAL mixer at half volume and reads OpenAL Soft's wave output
-- back through the codec registry: it holds the source at half, within one step of 16 bits. A
-- default state of half volume gives the same output from a Start without a state.
local check = require("support.assertions")
local wave_files = require("support.wave_files")
local wait_until = require("support.deadline").wait_until

local wave_output = assert(os.getenv("MORVANE_WAVE_OUTPUT"), "the wave output's path")
vx.LoadPlugins()

local frame_count = 12000
local source = wave_files.never_silent(frame_count)

-- The engine reads files through its filesystem: the output's folder is mounted as "@w/".
local folder = wave_output:gsub("/[^/]*$", "")
vx.MountFileDriver(vx.StdFileDriver(folder, true), "@w/")
local output_name = "@w/" .. wave_output:sub(#folder + 2)
local source_file = "@w/stereo.wav"
wave_files.write(folder .. "/stereo.wav", source)

-- The largest difference between the output, from its first sound on, and the source at half.
local function largest_error()
	local blob, samples, first = wave_files.heard(output_name)
	assert(samples >= #source, "the whole sound was heard")
	local largest = 0
	for i = 1, #source do
		local expected = source[i] * 0.5
		expected = expected < 0 and -math.floor(-expected + 0.5) or math.floor(expected + 0.5)
		largest = math.max(largest, math.abs(blob:ReadShortAt((first + i - 1) * 2) - expected))
	end
	return largest
end

local mixer = vx.ALMixer()
local function play(...)
	check.equal(mixer:Open(), true, "the mixer opens")
	local sound = mixer:LoadSound(source_file)
	assert(sound, "the codec reads the WAV")
	wait_until("the sound", function() return sound:IsReady() end)
	local channel = mixer:Start(sound, ...)
	check.equal(channel, 0)
	wait_until("the end of the sound", function() return mixer:GetPlayState(channel) == vx.MixerStopped end)
	mixer:Close()
	return largest_error()
end

assert(play(vx.MixerChannelState(63, 0.5)) <= 1, "half the source from a state of half volume")

vx.Mixer_default_channel_state.volume = 0.5
assert(play() <= 1, "half the source from the default state")

-- Audio data and its format: the format read from data nobody else holds keeps the data alive.
local format = vx.GetAudioIO():Open(source_file):GetFormat()
collectgarbage()
collectgarbage()
check.equal({ format:GetEncoding(), format:GetChannels(), format:GetFrequency(), format:GetResolution() },
	{ vx.AudioFormat_PCM, 2, 48000, 16 }, "the format outlives every other reference to its data")
check.equal(format:GetDataSize(100), 400)
check.raises("number must not be negative", format.GetDataSize, format, -1)
local data = vx.GetAudioIO():Open(source_file, "SNDFILE")
check.equal(data:get_refcount(), 1, "one reference, held by the box")
check.equal(vx.GetAudioIO():Open(source_file, "NOSUCHCODEC"), nil, "the codec filter")
check.equal({ data:GetState(), data:IsEOF(), data:GetDataSize() }, { vx.AudioData_Ready, false, frame_count * 4 })
local blob = vx.BinaryBlob()
local stamp = data:GetFrame(blob)
check.equal({ blob:ReadShortAt(0), blob:ReadShortAt(2), tostring(stamp ~= nil) }, { 12345, -12345, "true" })
check.equal(data:Seek(vx.time(0)), true)
local size, bytes = vx.ExtractAudioData(data)
check.equal({ size, bytes:GetDataSize(), bytes:GetCursor(), bytes:ReadShortAt(0), bytes:ReadShortAt(2), data:IsEOF() },
	{ frame_count * 4, frame_count * 4, frame_count * 4, 12345, -12345, true })
local sound = mixer:LoadSound(source_file)
check.equal(sound:GetName(), source_file)
mixer:FreeSound(sound)
