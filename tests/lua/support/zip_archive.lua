-- Builds zip archives as Lua strings, for tests that read them through the engine: entries stored,
-- deflated (as stored deflate blocks, which every inflater reads) or encrypted with the
-- traditional zip cipher. Load with: local zip_archive = require("support.zip_archive")
--   zip_archive.build({ { name = "a.txt", data = "abc", method = "deflate", password = "pw" }, ... })
local bit = require("bit")
local band, bor, bxor, rshift = bit.band, bit.bor, bit.bxor, bit.rshift

local zip_archive = {}

local crc_table = {}
for i = 0, 255 do
	local c = i
	for _ = 1, 8 do
		c = band(c, 1) ~= 0 and bxor(0xEDB88320, rshift(c, 1)) or rshift(c, 1)
	end
	crc_table[i] = c
end

local function crc_byte(crc, byte) return bxor(crc_table[band(bxor(crc, byte), 0xFF)], rshift(crc, 8)) end

-- The CRC-32 of the text, as a number from 0 to 2^32 - 1.
function zip_archive.crc32(text)
	local crc = -1
	for i = 1, #text do crc = crc_byte(crc, text:byte(i)) end
	return bxor(crc, -1) % 2 ^ 32
end

local function le(value, bytes)
	local out = {}
	for i = 1, bytes do
		out[i] = string.char(value % 256)
		value = math.floor(value / 256)
	end
	return table.concat(out)
end

-- a * b modulo 2^32 without losing bits in a double.
local function mul32(a, b)
	local high, low = math.floor(b / 65536), b % 65536
	return ((a * high) % 65536 * 65536 + a * low) % 2 ^ 32
end

-- The traditional cipher over the body, behind its 12-byte header whose last byte repeats the
-- CRC's high byte.
local function encrypt(body, password, crc)
	local keys = { 305419896, 591751049, 878082192 }
	local function update(byte)
		keys[1] = crc_byte(keys[1], byte) % 2 ^ 32
		keys[2] = (mul32((keys[2] + keys[1] % 256) % 2 ^ 32, 134775813) + 1) % 2 ^ 32
		keys[3] = crc_byte(keys[3], math.floor(keys[2] / 2 ^ 24)) % 2 ^ 32
	end
	for i = 1, #password do update(password:byte(i)) end
	local plain = string.rep("\7", 11) .. string.char(math.floor(crc / 2 ^ 24)) .. body
	local out = {}
	for i = 1, #plain do
		local temp = bor(band(keys[3], 0xFFFF), 2)
		local p = plain:byte(i)
		out[i] = string.char(bxor(p, band(rshift(mul32(temp, bxor(temp, 1)), 8), 0xFF)))
		update(p)
	end
	return table.concat(out)
end

-- A deflate stream of stored blocks.
local function deflate_stored(data)
	local blocks, at = {}, 1
	repeat
		local chunk = data:sub(at, at + 65534)
		at = at + #chunk
		local final = at > #data and 1 or 0
		blocks[#blocks + 1] = string.char(final) .. le(#chunk, 2) .. le(65535 - #chunk, 2) .. chunk
	until at > #data
	return table.concat(blocks)
end

-- The archive's bytes; entries keep their order.
function zip_archive.build(entries)
	local locals, central, offset = {}, {}, 0
	for _, entry in ipairs(entries) do
		local crc = zip_archive.crc32(entry.data)
		local method = entry.method == "deflate" and 8 or 0
		local body = method == 8 and deflate_stored(entry.data) or entry.data
		local flags = 0
		if entry.password then
			body = encrypt(body, entry.password, crc)
			flags = 1
		end
		local fields = le(20, 2) .. le(flags, 2) .. le(method, 2) .. le(0, 2) .. le(0x21, 2) .. le(crc, 4) ..
			le(#body, 4) .. le(#entry.data, 4) .. le(#entry.name, 2) .. le(0, 2)
		local header = "PK\3\4" .. fields .. entry.name
		locals[#locals + 1] = header .. body
		central[#central + 1] = "PK\1\2" .. le(20, 2) .. fields .. le(0, 2) .. le(0, 2) .. le(0, 2) .. le(0, 4) ..
			le(offset, 4) .. entry.name
		offset = offset + #header + #body
	end
	local directory = table.concat(central)
	return table.concat(locals) .. directory .. "PK\5\6" .. le(0, 2) .. le(0, 2) .. le(#entries, 2) ..
		le(#entries, 2) .. le(#directory, 4) .. le(offset, 4) .. le(0, 2)
end

return zip_archive
