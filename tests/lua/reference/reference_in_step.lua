-- docs/reference/ holds what tools/reference.lua writes from the module as it is now: the pages are
-- written again into this test's own folder and compared with the committed ones, page by page.
local check = require("support.assertions")

local here = debug.getinfo(1, "S").source:match("^@?(.*)/[^/]*$")
local root = here .. "/../../.."
local function read(path)
	local file = io.open(path, "rb")
	if not file then return nil end
	local text = file:read("*a")
	file:close()
	return text
end
local function pages(folder)
	local names = {}
	local pipe = assert(io.popen("ls '" .. folder .. "'"))
	for name in pipe:lines() do
		if name:match("%.md$") then names[#names + 1] = name end
	end
	pipe:close()
	table.sort(names)
	return names
end

local generator = assert(loadstring(assert(read(root .. "/tools/reference.lua")), "@tools/reference.lua"))
sys.argv = { root, "." }
sys.argc = 2
generator()

local how = "docs/reference/ differs from the module; write it again with: tools/reference"
local written, committed = pages("."), pages(root .. "/docs/reference")
check.equal(committed, written, how .. " (the pages)")
for _, name in ipairs(written) do
	local now, kept = read(name), read(root .. "/docs/reference/" .. name)
	if now ~= kept then
		-- The first line that differs, to show what changed.
		local line = 1
		local a, b = (kept or "") .. "\n", now .. "\n"
		local ia, ib = a:gmatch("([^\n]*)\n"), b:gmatch("([^\n]*)\n")
		local la, lb = ia(), ib()
		while la == lb and la do line, la, lb = line + 1, ia(), ib() end
		error(string.format("%s\n  %s line %d\n  committed: %s\n  module:    %s", how, name, line, tostring(la),
			tostring(lb)), 0)
	end
end
print("the reference is in step with the module: " .. #written .. " pages")
