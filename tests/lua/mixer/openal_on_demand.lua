-- OpenAL Soft (and the sound stacks it brings) is loaded when a mixer first opens, not at start:
-- a script that plays nothing runs without it, and a mixer made but not opened leaves it out.
local check = require("support.assertions")

local loaded = require("support.mapped_libraries").has

check.equal(loaded("libopenal"), false, "a script that plays nothing runs without OpenAL")
local mixer = vx.ALMixer()
check.equal(mixer:LoadSound(nil), nil, "no sound from nothing")
check.equal(loaded("libopenal"), false, "a mixer not yet opened leaves OpenAL out")
check.equal(mixer:Open(), true, "the mixer opens on the null output")
check.equal(loaded("libopenal"), true, "opening a mixer loads OpenAL")
mixer:Close()
check.equal(mixer:Open(), true, "a mixer opens again with OpenAL loaded")
mixer:Close()
for _, name in ipairs({ "morvane_movie_codecs", "libwebm", "libvpx", "libvorbis" }) do
	check.equal(loaded(name), false, "a mixer leaves the movie library " .. name .. " out")
end
print("OpenAL loads on demand")
