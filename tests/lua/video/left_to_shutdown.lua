-- A script that ends with work still queued: picture requests on the frame-decoding worker for
-- movies it still holds and for movies it dropped, a movie's sound streaming, and calls queued
-- through the mixer's front on the mixer's worker. Shut-down ends them all (the sanitizers report
-- any use of a movie, frame or mixer already gone), and the run ends with 0.
local clips = assert(os.getenv("MORVANE_TEST_CLIPS"), "the clips' folder")
vx.MountFileDriver(vx.StdFileDriver(clips, true), "@clips/")
vx.GetTaskSystem():CreateWorkers()

kept_movie = vx.WebMMovie()
assert(kept_movie:Open("@clips/vp9_321x241.webm"), "the clip opens")
kept_requests = {}
for n = 1, 8 do kept_requests[n] = kept_movie:GetVideoData():GetFrameAsync(vx.VideoFrame()) end
for _ = 1, 4 do
	local dropped = vx.WebMMovie()
	dropped:Open("@clips/vp8_321x241.webm")
	for _ = 1, 8 do dropped:GetVideoData():GetFrameAsync(vx.VideoFrame()) end
end

local mixer = vx.ALMixer()
kept_front = vx.MixerAsync(mixer)
assert(kept_front:Open():get(), "the mixer opens")
sounding = vx.WebMMovie()
assert(sounding:Open("@clips/vp8_64x48_vorbis.webm"), "the sound clip opens")
mixer:StreamData(sounding:GetAudioData())
for n = 1, 200 do
	kept_front:GetPlayState(n % 64)
	kept_front:SetMasterVolume(n / 200)
	kept_front:Stream("@clips/missing.wav")
end
collectgarbage()
print("work left queued to the end of the run")
