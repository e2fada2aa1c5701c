-- The Lua classes of movies and their pictures: constants, constructors, attributes, the overloaded
-- methods and their errors, pictures decoded on the script's thread and on the frame-decoding
-- worker, and objects collected while other threads still use what they own. The movie's sound
-- streams on OpenAL Soft's null output. Runs in a scratch folder of its own.
local check = require("support.assertions")
local clip_pattern = require("support.clip_pattern")
local wait_until = require("support.deadline").wait_until

local clips = assert(os.getenv("MORVANE_TEST_CLIPS"), "the clips' folder")
vx.MountFileDriver(vx.StdFileDriver(clips, true), "@clips/")
vx.MountFileDriver(vx.StdFileDriver(sys.cwd, true), "@here/")

local function open(name)
	local movie = vx.WebMMovie()
	check.equal(movie:Open("@clips/" .. name .. ".webm"), true, name .. " opens")
	return movie
end

-- A plane's bytes as a string, as many as the pattern's plane of that size holds.
local function plane_text(frame, plane, width, height)
	local blob = frame:GetPlaneData(plane)
	local count = clip_pattern.plane_width(plane, width) * clip_pattern.plane_height(plane, height)
	local bytes = {}
	for i = 0, count - 1 do bytes[i + 1] = string.char(blob:ReadUnsignedByteAt(i)) end
	return table.concat(bytes)
end
local function check_picture(frame, f, width, height, what)
	check.equal(frame:GetTimestamp():to_ms(), f * 100, what .. ": time")
	for plane = 0, 2 do
		check.equal(plane_text(frame, plane, width, height) == clip_pattern.plane(plane, f, width, height), true,
			what .. ": plane " .. plane)
	end
end

-- Constants, in their classes and in the module.
check.cases({
	{ "VideoFormat", "RGB32", 0 }, { "VideoFormat", "YV12", 1 },
	{ "VideoFrame", "Y", 0 }, { "VideoFrame", "U", 1 }, { "VideoFrame", "V", 2 },
	{ "VideoFrame", "R", 0 }, { "VideoFrame", "G", 1 }, { "VideoFrame", "B", 2 }, { "VideoFrame", "A", 3 },
}, function(c)
	check.equal(vx[c[1]][c[2]], c[3], c[1] .. "." .. c[2])
	check.equal(vx[c[1] .. "_" .. c[2]], c[3], c[1] .. "_" .. c[2])
end)

-- Classes: which are shared objects, which can be made, and the errors of wrong arguments.
check.equal(type(vx.VideoFrame().get_refcount), "function", "a frame is a shared object")
check.equal(vx.VideoFrame():get_refcount(), 1, "the box holds the one reference")
check.equal(vx.WebMMovie().get_refcount, nil, "a movie is not shared")
check.equal(vx.VideoFormat().get_refcount, nil, "a format is a value")
check.equal(pcall(vx.VideoData), false, "video data is made by movies only")

local movie_prototypes = function(name, first, second)
	return "Wrong arguments for overloaded function 'WebMMovie_" .. name .. "'\n" ..
		"  Possible C/C++ prototypes are:\n    " .. first .. "\n    " .. second .. "\n"
end
local movie, frame, format = vx.WebMMovie(), vx.VideoFrame(), vx.VideoFormat()
local data = open("vp8_64x48"):GetVideoData()
check.cases({
	{ function() movie:Open() end, movie_prototypes("Open", "vx::WebMMovie::Open(char const *,uint)",
		"vx::WebMMovie::Open(char const *)") },
	{ function() movie:Open("x", 1, 2) end, movie_prototypes("Open", "vx::WebMMovie::Open(char const *,uint)",
		"vx::WebMMovie::Open(char const *)") },
	{ function() movie:Seek(1, 2) end, movie_prototypes("Seek", "vx::WebMMovie::Seek(int)", "vx::WebMMovie::Seek()") },
	{ function() data:Seek(1, 2) end, "Wrong arguments for overloaded function 'VideoData_Seek'\n" ..
		"  Possible C/C++ prototypes are:\n    vx::VideoData::Seek(int)\n    vx::VideoData::Seek()\n" },
	{ function() movie:Open("x", -1) end, "number must not be negative" },
	{ function() movie:Open({}) end, "Error in vx::WebMMovie::Open (arg 2), expected 'char const *' got 'table'" },
	{ function() movie:Seek("x") end, "Error in vx::WebMMovie::Seek (arg 2), expected 'int' got 'string'" },
	{ function() movie.IsEOF(nil) end, "Error in vx::WebMMovie::IsEOF (arg 1), expected 'vx::WebMMovie const *' got 'nil'" },
	{ function() movie.Close(frame) end, "Error in WebMMovie_Close (arg 1), expected 'vx::WebMMovie *' got 'vx::VideoFrame *'" },
	{ function() data:GetFrame(nil) end, "Error in vx::VideoData::GetFrame (arg 2), expected 'vx::VideoFrame *' got 'nil'" },
	{ function() data:GetFrameAsync(nil) end,
		"Error in vx::VideoData::GetFrameAsync (arg 2), expected 'vx::VideoFrame *' got 'nil'" },
	{ function() data:GetFrame(format) end,
		"Error in VideoData_GetFrame (arg 2), expected 'vx::VideoFrame *' got 'vx::VideoFormat *'" },
	{ function() data:GetFrame() end, "Error in vx::VideoData::GetFrame expected 2..2 args, got 1" },
	{ function() format:ClearFrame(nil) end,
		"Error in vx::VideoFormat::ClearFrame (arg 2), expected 'vx::VideoFrame *' got 'nil'" },
	{ function() frame:GetPlaneData(-1) end, "number must not be negative" },
	{ function() frame:GetPlaneData() end, "Error in vx::VideoFrame::GetPlaneData expected 2..2 args, got 1" },
	{ function() format.width = -1 end, "number must not be negative" },
	{ function() format.height = -0.5 end, "number must not be negative" },
	{ function() format.width = "x" end, "Error in vx::VideoFormat::width (arg 2), expected 'uint32_t' got 'string'" },
	{ function() format.encoding = nil end,
		"Error in vx::VideoFormat::encoding (arg 2), expected 'vx::VideoFormat::Encoding' got 'nil'" },
}, function(c) check.raises_exactly(c[2], c[1]) end)

-- A format: {RGB32, 0, 0} at first; sizes are 32-bit, larger numbers saturate.
check.equal({ format.encoding, format.width, format.height }, { vx.VideoFormat_RGB32, 0, 0 })
format.encoding, format.width, format.height = vx.VideoFormat.YV12, 321, 2 ^ 32 + 7
check.equal({ format.encoding, format.width, format.height }, { 1, 321, 4294967295 })

-- A frame: plane indices above 3 give plane 0, also past 32 bits; a plane is a view into its frame
-- that keeps the frame alive.
check.equal({ frame:IsReady(), frame:GetTimestamp():to_ms() }, { false, 0 }, "a new frame")
frame:GetPlaneData(0):WriteUnsignedByte(42)
for _, plane in ipairs({ 5, 2 ^ 32, 2 ^ 40 }) do
	check.equal(frame:GetPlaneData(plane):ReadUnsignedByteAt(0), 42, "plane " .. plane .. " is plane 0")
end
local plane = vx.VideoFrame():GetPlaneData(vx.VideoFrame.V)
collectgarbage()
collectgarbage()
plane:WriteUnsignedInt(0x01020304)
check.equal({ plane:GetDataSize(), plane:ReadUnsignedIntAt(0) }, { 4, 0x01020304 }, "the plane outlives its frame's box")

-- A movie never opened, or whose file is not a movie it can play, has nothing to read.
local function check_empty(m, what)
	check.equal({ m:IsEOF(), m:GetDuration():to_ms(), m:GetVideoData(), m:GetAudioData(), m:Seek(), m:Seek(100) },
		{ true, 0, nil, nil, false, false }, what)
end
check_empty(vx.WebMMovie(), "a new movie")
os.execute("mkfifo fifo")
local text = assert(io.open("text.webm", "wb"))
text:write("not a movie")
text:close()
check.cases({
	{ name = "nil", path = nil },
	{ name = "empty", path = "" },
	{ name = "missing", path = "@clips/missing.webm" },
	{ name = "a folder", path = "@clips/" },
	{ name = "a FIFO", path = "@here/fifo" },
	{ name = "text", path = "@here/text.webm" },
	{ name = "raw pictures", path = "@clips/pattern_64x48.i420" },
	{ name = "Opus sound", path = "@clips/opus_sound.webm" },
	{ name = "AV1 pictures", path = "@clips/av1_video.webm" },
	{ name = "sound only", path = "@clips/sound_only.webm" },
}, function(case)
	local m = vx.WebMMovie()
	check.equal(m:Open(case.path), false, "refused")
	check.equal(m:Open(case.path, 4), false, "refused with threads")
	check_empty(m, "after the refusal")
	m:Close()
end)

-- A movie's pictures decoded on the script's thread, the format of its stream, its end and seeks.
check.cases({
	{ name = "vp8_64x48_vorbis", width = 64, height = 48, sound = true },
	{ name = "vp8_64x48", width = 64, height = 48, sound = false },
	{ name = "vp9_321x241", width = 321, height = 241, sound = false },
	-- Of two video tracks the last one plays.
	{ name = "two_video_tracks", width = 321, height = 241, sound = false },
}, function(case)
	local m = open(case.name)
	check.equal({ m:GetDuration():to_ms(), m:IsEOF() }, { 1000, false }, "duration")
	check.equal(m:GetAudioData() ~= nil, case.sound, "sound")
	local video = m:GetVideoData()
	check.equal(video:get_refcount(), 2, "held by the movie and the box")
	local f = video:GetFormat()
	check.equal({ f.encoding, f.width, f.height }, { vx.VideoFormat_YV12, case.width, case.height }, "format")
	check.equal({ video:Seek(), video:Seek(0) }, { false, false }, "the stream itself does not seek")
	local picture = vx.VideoFrame()
	for n = 0, clip_pattern.frame_count - 1 do
		check.equal(video:GetFrame(picture), true, "picture " .. n)
		check.equal(picture:IsReady(), true, "ready")
		check_picture(picture, n, case.width, case.height, "picture " .. n)
	end
	check.equal({ video:GetFrame(picture), m:IsEOF(), video:IsEOF() }, { false, true, true }, "the end")
	-- Seeking goes to the key frame at or before the time (one every 4 pictures).
	for _, seek in ipairs({ { 500, 4 }, { 0, 0 }, { 99999, 8 } }) do
		check.equal(m:Seek(seek[1]), true, "seek to " .. seek[1])
		check.equal(video:GetFrame(picture), true, "a picture after seeking to " .. seek[1])
		check_picture(picture, seek[2], case.width, case.height, "after seeking to " .. seek[1])
	end
	check.equal(m:Seek(), true, "seek to the start")
	-- Decoding threads past what the machine runs, up to 32 bits and beyond, are cut to what it runs.
	for _, threads in ipairs({ 4, 2 ^ 31, 2 ^ 32, 2 ^ 40 }) do
		local threaded = vx.WebMMovie()
		check.equal(threaded:Open("@clips/" .. case.name .. ".webm", threads), true, threads .. " threads")
		check.equal(threaded:GetVideoData():GetFrame(picture), true, "a picture with " .. threads .. " threads")
		check_picture(picture, 0, case.width, case.height, threads .. " threads")
	end
	-- The format blanks a decoded picture: Y black, chroma 127.
	f:ClearFrame(picture)
	check.equal({ picture:GetPlaneData(0):ReadUnsignedByteAt(0), picture:GetPlaneData(2):ReadUnsignedByteAt(0) },
		{ 0, 127 }, "cleared")
	m:Close()
	check_empty(m, "closed")
	check.equal({ video:GetFrame(picture), video:IsEOF() }, { false, true }, "the stream of a closed movie")
end)

-- The frame-decoding worker: requests are answered in order through futures, the frame ready at
-- the answer.
local m = open("vp9_64x48_vorbis")
local video = m:GetVideoData()
local frames, requests = {}, {}
for n = 1, 4 do
	frames[n] = vx.VideoFrame()
	requests[n] = video:GetFrameAsync(frames[n])
end
check.contains(tostring(requests[1]), "FutureBool", "a future of the answer")
for n = 1, 4 do
	check.equal(requests[n]:get(), true, "request " .. n)
	check.equal(frames[n]:IsReady(), true, "frame " .. n .. " ready")
	check_picture(frames[n], n - 1, 64, 48, "request " .. n)
end

-- A movie collected while requests for its pictures wait: each is answered (true for pictures
-- decoded first, false once the movie has closed), every frame ends ready, nothing is read from
-- the gone movie.
for round = 1, 20 do
	local movie = open("vp8_321x241")
	local stream = movie:GetVideoData()
	local pending = {}
	for n = 1, 6 do
		local f = vx.VideoFrame()
		pending[n] = { frame = f, answer = stream:GetFrameAsync(f) }
	end
	if round % 2 == 0 then stream = nil end
	movie = nil
	collectgarbage()
	collectgarbage()
	for n, p in ipairs(pending) do
		check.equal(type(p.answer:get()), "boolean", "round " .. round .. ", request " .. n)
		wait_until("frame " .. n .. " of round " .. round, function() return p.frame:IsReady() end)
	end
	if stream then check.equal(stream:GetFrame(vx.VideoFrame()), false, "the stream of a collected movie") end
end

-- A movie collected while its sound streams on a mixer: the stream reads nothing more and ends.
local mixer = vx.ALMixer()
check.equal(mixer:Open(), true, "the mixer opens")
local sounding = open("vp8_64x48_vorbis")
local channel = mixer:StreamData(sounding:GetAudioData())
check.equal(channel >= 0, true, "the sound streams")
sounding = nil
collectgarbage()
collectgarbage()
wait_until("the end of the stream", function() return mixer:GetChannelPosition(channel) == vx.time(-1, 0) end)
mixer:Close()
