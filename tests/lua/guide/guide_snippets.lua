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

-- One share of the pages: "guide_snippets.lua 2 7" runs the second of seven interleaved shares.
local share, shares = tonumber(sys.argv[1]) or 1, tonumber(sys.argv[2]) or 1

local mine = {}
for index, page in ipairs(pages) do
	if (index - 1) % shares == share - 1 then mine[#mine + 1] = page end
end

local count = 0
for _, page in ipairs(mine) do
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
check.equal(count >= 1, true, "snippets run: " .. count)
print("every snippet of share " .. share .. " of " .. shares .. " of the guide ran: " .. count)
