-- Whether a shared library is mapped into this process: tests of what loads on first use read the
-- process's own memory map.
local mapped = {}

-- True when a mapped file's path holds the text (for example "libopenal").
function mapped.has(name)
	local maps = assert(io.open("/proc/self/maps", "r"))
	local text = maps:read("*a")
	maps:close()
	return text:find(name, 1, true) ~= nil
end

return mapped
