-- A script plays a WebM movie with task workers running: its pictures go to R8 textures of an
-- offscreen renderer, one plane per texture, and its sound to an OpenAL mixer. Each picture is
-- requested from the frame-decoding worker while the one before is uploaded; every texture reads
-- back as the clip's pattern, byte for byte. Then the same mixer, driven through its asynchronous
-- front, plays a WAV that comes out of the wave output bit for bit.
-- Run by movie_main_road_test, which names the clips' folder and the wave output, and afterwards
-- compares the movie's sound (copied to "movie.wav" beside the output) with libvorbis's decoding.
local check = require("support.assertions")
local clip_pattern = require("support.clip_pattern")
local wave_files = require("support.wave_files")
local wait_until = require("support.deadline").wait_until

-- Debug lines shown: a stream refilled too late for the output says so, and the sound then has a gap.
vx.SetDefaultLogOutputLevelMask(vx.LogLevelAll)
local clips, wave_output = sys.argv[1], sys.argv[2]
assert(clips and wave_output, "usage: movie_main_road.lua CLIPS_FOLDER WAVE_OUTPUT")
local folder = wave_output:gsub("/[^/]*$", "")
vx.MountFileDriver(vx.StdFileDriver(clips, true), "@clips/")
vx.MountFileDriver(vx.StdFileDriver(folder, true), "@w/")

-- Workers first, so that the renderer's context lives on worker 0 and the mixer works on worker 1.
vx.GetTaskSystem():CreateWorkers()
vx.LoadPlugins()
local front = vx.GpuRendererAsync(vx.EglRenderer())
check.equal(front:Open(64, 48):get(), true, "the renderer opens offscreen")

local movie = vx.WebMMovie()
check.equal(movie:Open("@clips/vp8_64x48_vorbis.webm"), true, "the clip opens")
local video = movie:GetVideoData()
local format = video:GetFormat()
check.equal({ format.encoding, format.width, format.height }, { vx.VideoFormat_YV12, 64, 48 })

-- The sound streams on the mixer's worker while the pictures are decoded on theirs.
local mixer = vx.ALMixer()
check.equal(mixer:Open(), true, "the mixer opens")
local channel = mixer:StreamData(movie:GetAudioData())
check.equal(channel >= 0, true, "the sound has a channel")

local T = vx.GpuTexture
local planes = {}
for plane = 0, 2 do
	local width = clip_pattern.plane_width(plane, format.width)
	local height = clip_pattern.plane_height(plane, format.height)
	local texture = front:NewTexture("plane " .. plane)
	check.equal(front:CreateTexture(texture, width, height, T.R8, T.NoAA, T.UsageDefault, false):get(), true,
		"an R8 texture for plane " .. plane)
	planes[plane] = { texture = texture, width = width, height = height }
end

local function bytes_of(text)
	local list = {}
	for i = 1, #text do list[i] = text:byte(i) end
	return list
end

-- Two frames in turn: the next picture is decoded into one while the other is uploaded.
local frames = { [0] = vx.VideoFrame(), [1] = vx.VideoFrame() }
local request = video:GetFrameAsync(frames[0])
for f = 0, clip_pattern.frame_count - 1 do
	check.equal(request:get(), true, "picture " .. f)
	local frame = frames[f % 2]
	check.equal(frame:IsReady(), true, "picture " .. f .. " is ready")
	check.equal(frame:GetTimestamp():to_ms(), f * 100, "time of picture " .. f)
	if f + 1 < clip_pattern.frame_count then
		request = video:GetFrameAsync(frames[(f + 1) % 2])
	end
	for plane = 0, 2 do
		local p = planes[plane]
		front:BlitTexture(p.texture, frame:GetPlaneData(plane), p.width, p.height)
		local picture = vx.Picture()
		check.equal(front:CaptureTexture(p.texture, picture):get(), true, "captured")
		check.equal(picture:GetData(), bytes_of(clip_pattern.plane(plane, f, format.width, format.height)),
			"picture " .. f .. ", plane " .. plane)
	end
end
check.equal(video:GetFrameAsync(frames[0]):get(), false, "no picture after the last")
check.equal(movie:IsEOF(), true, "the pictures have ended")

-- The whole track plays out: the stream's play state turns to stopped once its data has ended, and
-- the stream leaves its channel (whose position is then -1 s) once its last buffer has played. The
-- output is complete once the device closes.
wait_until("the end of the movie's data", function() return mixer:GetPlayState(channel) == vx.MixerStopped end)
wait_until("the movie's sound", function() return mixer:GetChannelPosition(channel) == vx.time(-1, 0) end)
mixer:Close()
do
	local heard = assert(io.open(wave_output, "rb"))
	local copy = assert(io.open(folder .. "/movie.wav", "wb"))
	copy:write(heard:read("*a"))
	heard:close()
	copy:close()
end

-- The asynchronous front of the same mixer: every answer through a future, the channel's end
-- seen through its play state, and the WAV heard bit for bit.
local source = wave_files.never_silent(12000)
wave_files.write(folder .. "/stereo.wav", source)
local async = vx.MixerAsync(mixer)
check.equal(async:Open():get(), true, "the front opens the mixer")
local sound = async:LoadSound("@w/stereo.wav")
assert(sound, "the codec reads the WAV")
wait_until("the sound", function() return sound:IsReady() end)
local played = async:Start(sound):get()
check.equal(played >= 0, true, "the sound has a channel")
wait_until("the end of the sound", function() return async:GetPlayState(played):get() == vx.MixerStopped end)
async:Close():get()
local blob, samples, first = wave_files.heard("@w/" .. wave_output:sub(#folder + 2))
assert(samples >= #source, "the whole sound was heard")
for i = 1, #source do
	local heard = blob:ReadShortAt((first + i - 1) * 2)
	if heard ~= source[i] then
		error(string.format("sample %d: %d heard, %d played", i - 1, heard, source[i]))
	end
end
print("movie played")
