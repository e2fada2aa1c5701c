-- The Lua snippets of docs/guide/ run as a reader would run them: each block is saved as a file of
-- this test's own folder and run by morvane as a program of its own, and must end with 0 without
-- an error in any of its Lua machines (a scene script's error is logged, not raised). What a snippet prints after "-- " in its own comments is not checked; the
-- examples' tests check their output.
local check = require("support.assertions")

local here = debug.getinfo(1, "S").source:match("^@?(.*)/[^/]*$")
local guide = here .. "/../../../docs/guide"
local program = vx.GetExecutablePath() .. "morvane" -- the folder of the running program
check.equal(#program > 0, true, "the program's path")

local pipe = assert(io.popen("ls '" .. guide .. "'"))
local pages = {}
for name in pipe:lines() do
	if name:match("^%d.*%.md$") then pages[#pages + 1] = name end
end
pipe:close()
table.sort(pages)
check.equal(#pages >= 14, true, "the guide's pages")

local count = 0
for _, page in ipairs(pages) do
	local file = assert(io.open(guide .. "/" .. page, "rb"))
	local text = file:read("*a")
	file:close()
	local n = 0
	for code in text:gmatch("\n```lua\n(.-\n)```") do
		n = n + 1
		count = count + 1
		local name = page:gsub("%.md$", "") .. "_" .. n
		local script = assert(io.open(name .. ".lua", "wb"))
		script:write(code)
		script:close()
		local status = os.execute("'" .. program .. "' " .. name .. ".lua > " .. name .. ".out 2>&1")
		local output = io.open(name .. ".out", "rb")
		local printed = output and output:read("*a") or ""
		if output then output:close() end
		if status ~= 0 or printed:find("error: On VM", 1, true) then
			error(page .. ", snippet " .. n .. " ended with " .. tostring(status) .. ":\n" .. printed, 0)
		end
	end
end
check.equal(count >= 14, true, "snippets run: " .. count)
print("every snippet of the guide ran: " .. count)
