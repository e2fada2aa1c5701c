-- The movie libraries (libwebm, libvpx, libvorbis and the engine's shared object that links them)
-- are loaded when the first movie file opens: not at start, not for a movie object that opens
-- nothing, nor for a file that cannot be opened. After that, movies open and decode as before.
local check = require("support.assertions")

local libraries = { "morvane_movie_codecs", "libwebm", "libvpx", "libvorbis" }

local loaded = require("support.mapped_libraries").has

local function check_all(expected, what)
	for _, name in ipairs(libraries) do check.equal(loaded(name), expected, what .. ": " .. name) end
end

local clips = assert(os.getenv("MORVANE_TEST_CLIPS"), "the clips' folder")
vx.MountFileDriver(vx.StdFileDriver(clips, true), "@clips/")

check_all(false, "a script that plays no movie runs without the movie libraries")
local movie = vx.WebMMovie()
check_all(false, "a movie object that opened nothing")
check.equal(movie:Open("@clips/no such clip.webm"), false, "a missing file does not open")
check.equal(movie:IsEOF(), true, "nothing to read")
check_all(false, "a file that cannot be opened")
local frame = vx.VideoFrame()
check_all(false, "a frame")

check.equal(movie:Open("@clips/vp8_64x48_vorbis.webm"), true, "a movie with sound opens")
check_all(true, "opening a movie loads the movie libraries")
check.equal(movie:GetVideoData():GetFrame(frame), true, "its first picture decodes")
check.equal(movie:GetVideoData():GetFormat().width, 64, "picture width")
movie:Close()
check.equal(movie:Open("@clips/vp9_64x48_vorbis.webm"), true, "a movie opens again once loaded")
check.equal(movie:GetVideoData():GetFrame(frame), true, "a VP9 picture decodes")
movie:Close()
print("The movie libraries load on demand")
