-- The Lua twin of the test clips' pattern and tone gives what the build's clip writer wrote: the raw
-- pictures that vpxenc encoded and the tone as rounded 16-bit samples.
local check = require("support.assertions")
local clip_pattern = require("support.clip_pattern")

local folder = assert(os.getenv("MORVANE_TEST_CLIPS"), "the clips' folder")

local function read_file(name)
	local file = assert(io.open(folder .. "/" .. name, "rb"))
	local bytes = file:read("*a")
	file:close()
	return bytes
end

check.equal({ clip_pattern.plane_width(1, 321), clip_pattern.plane_height(2, 241) }, { 161, 121 })
check.equal({ clip_pattern.plane_width(0, 64), clip_pattern.plane_height(1, 48) }, { 64, 24 })

for _, size in ipairs({ { 64, 48 }, { 321, 241 } }) do
	local width, height = size[1], size[2]
	local bytes = read_file(string.format("pattern_%dx%d.i420", width, height))
	local at = 1
	for f = 0, clip_pattern.frame_count - 1 do
		for plane = 0, 2 do
			local expected = clip_pattern.plane(plane, f, width, height)
			check.equal(bytes:sub(at, at + #expected - 1) == expected, true,
				string.format("%dx%d frame %d plane %d", width, height, f, plane))
			at = at + #expected
		end
	end
	check.equal(at, #bytes + 1, "nothing after the last frame")
end

-- Rounding may differ by one where the writer's single-precision sample sits on a half.
local tone = read_file("tone.s16")
check.equal(#tone, clip_pattern.tone_frames * clip_pattern.tone_channels * 2)
local worst = 0
for n = 0, clip_pattern.tone_frames - 1 do
	for channel = 0, clip_pattern.tone_channels - 1 do
		local at = (n * clip_pattern.tone_channels + channel) * 2 + 1
		local low, high = tone:byte(at, at + 1)
		local value = high * 256 + low
		if value >= 32768 then value = value - 65536 end
		local expected = clip_pattern.tone_sample(channel, n) * 32767
		worst = math.max(worst, math.abs(value - expected))
	end
end
check.equal(worst <= 1, true, "largest difference from the twin's tone: " .. worst)
