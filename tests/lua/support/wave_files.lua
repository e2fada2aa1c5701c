-- 16-bit stereo WAV files at 48 kHz for the sound tests: sources that scripts write themselves, and
-- the reading of OpenAL Soft's wave output back through the codec registry (the sound codec plug-in
-- must be loaded). Load with: local wave_files = require("support.wave_files")
local wave_files = {}

-- Interleaved stereo samples that are never silent and differ from one frame to the next, the
-- first frame loud.
function wave_files.never_silent(frame_count)
	local samples = {}
	for i = 0, frame_count - 1 do
		local hash = (i * 2654435761) % 4294967296
		samples[#samples + 1] = 1 + math.floor(hash / 262144) % 16384
		samples[#samples + 1] = -1 - math.floor(hash / 16) % 16384
	end
	samples[1], samples[2] = 12345, -12345
	return samples
end

local function le(value, bytes)
	local out = {}
	for _ = 1, bytes do
		out[#out + 1] = string.char(value % 256)
		value = math.floor(value / 256)
	end
	return table.concat(out)
end

function wave_files.write(path, samples)
	local data = {}
	for i, s in ipairs(samples) do
		data[i] = le(s < 0 and s + 65536 or s, 2)
	end
	local bytes = table.concat(data)
	local file = assert(io.open(path, "wb"))
	file:write("RIFF", le(36 + #bytes, 4), "WAVE", "fmt ", le(16, 4), le(1, 2), le(2, 2), le(48000, 4),
		le(48000 * 4, 4), le(4, 2), le(16, 2), "data", le(#bytes, 4), bytes)
	file:close()
end

-- The samples of a wave output (an engine path) from its first frame that is not silent: a blob
-- and the count of samples from there, and the index of the first one.
function wave_files.heard(path)
	local data = assert(vx.GetAudioIO():Open(path), "the wave output opens through the codecs")
	local format = data:GetFormat()
	assert(format:GetChannels() == 2 and format:GetFrequency() == 48000 and format:GetResolution() == 16,
		"16-bit stereo at 48 kHz")
	local size, blob = vx.ExtractAudioData(data)
	assert(blob:GetDataSize() == size, "the byte count is the blob's size")
	local samples = size / 2
	local first = 0
	while first < samples and blob:ReadShortAt(first * 2) == 0 and blob:ReadShortAt(first * 2 + 2) == 0 do
		first = first + 2
	end
	return blob, samples - first, first
end

return wave_files
