-- The pictures and the sound of the WebM test clips, twin of tests/engine/video/clips/clip_pattern.h
-- (tests/lua/video/clip_pattern.lua checks the two agree). Planes are 0 (Y), 1 (U) and 2 (V);
-- frames and channels count from 0. Load with: local clip_pattern = require("support.clip_pattern")
local floor = math.floor

local clip_pattern = {
	frame_count = 10,
	frames_per_second = 10,
	key_frame_interval = 4,
	tone_rate = 48000,
	tone_channels = 2,
	tone_frames = 48000,
	tone_hz = { [0] = 440, [1] = 660 },
	tone_amplitude = 0.5,
}

-- Sample x, y of a plane of frame f: flat 16 x 16 blocks of Y, 8 x 8 of chroma.
function clip_pattern.sample(plane, f, x, y)
	if plane == 0 then
		return 16 + (floor(x / 16) * 29 + floor(y / 16) * 47 + f * 13) % 200
	elseif plane == 1 then
		return 32 + (floor(x / 8) * 41 + floor(y / 8) * 23 + f * 7) % 180
	end
	return 40 + (floor(x / 8) * 17 + floor(y / 8) * 59 + f * 11) % 170
end

-- Chroma planes are half the picture's size, odd sides rounded up.
function clip_pattern.plane_width(plane, width) return plane == 0 and width or floor((width + 1) / 2) end
function clip_pattern.plane_height(plane, height) return plane == 0 and height or floor((height + 1) / 2) end

-- One plane of frame f as a string, rows packed without gaps.
function clip_pattern.plane(plane, f, width, height)
	local w, h = clip_pattern.plane_width(plane, width), clip_pattern.plane_height(plane, height)
	local rows, row = {}, {}
	for y = 0, h - 1 do
		for x = 0, w - 1 do
			row[x + 1] = clip_pattern.sample(plane, f, x, y)
		end
		rows[y + 1] = string.char(unpack(row, 1, w))
	end
	return table.concat(rows)
end

-- Sample n of a channel of the tone, from -1 to 1.
function clip_pattern.tone_sample(channel, n)
	return clip_pattern.tone_amplitude
		* math.sin(2 * math.pi * clip_pattern.tone_hz[channel] * n / clip_pattern.tone_rate)
end

return clip_pattern
