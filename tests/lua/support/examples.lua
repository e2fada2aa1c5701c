-- Runs a program of examples/ in this state as `tools/run examples/NAME.lua ARGS...` would, and
-- answers the lines it printed. The stand-in user's input of the program's frames can be given:
-- at_flip(n, hook) runs before the program's n-th call of Plus:Flip, with the input hook that
-- pushes keys, pointer moves and clicks (which the frame after it sees).
local examples = {}

local here = debug.getinfo(1, "S").source:match("^@?(.*)/[^/]*$")
examples.folder = here .. "/../../../examples"

function examples.run(name, args, at_flip)
	local path = examples.folder .. "/" .. name .. ".lua"
	local file = assert(io.open(path, "rb"))
	local code = file:read("*a")
	file:close()
	local program = assert(loadstring(code, "@" .. path))

	local printed = {}
	local print_to_console = print
	print = function(...)
		local words = {}
		for i = 1, select("#", ...) do words[i] = tostring((select(i, ...))) end
		printed[#printed + 1] = table.concat(words, " ")
		print_to_console(...)
	end
	sys.argv, sys.argc = args, #args

	if at_flip then
		local hook = assert(package.loadlib(assert(os.getenv("MORVANE_INPUT_EVENTS"), "the hook's path"),
			"luaopen_input_events"))()
		local flip = getmetatable(vx.GetPlus())[".fn"].Flip
		local flips = 0
		-- The call hook sees every function call; the interpreter alone calls hooks.
		jit.off()
		debug.sethook(function()
			local called = debug.getinfo(2, "f")
			if called and called.func == flip then
				flips = flips + 1
				at_flip(flips, hook)
			end
		end, "c")
	end
	local ok, failure = pcall(program)
	debug.sethook()
	print = print_to_console
	assert(ok, failure)
	return printed
end

-- The bytes (0..255) of a saved picture's pixel, y counted down from the top row.
function examples.pixel(picture, x, y)
	local c = picture:GetPixelRGBA(x, y)
	return { math.floor(c.x * 255 + 0.5), math.floor(c.y * 255 + 0.5), math.floor(c.z * 255 + 0.5) }
end

-- The picture a program saved into the working folder.
function examples.saved(name)
	vx.MountFileDriver(vx.StdFileDriver(sys.cwd), "@saved/")
	local picture = vx.LoadPicture("@saved/" .. name)
	assert(picture:GetWidth() > 0, name .. " was saved")
	return picture
end

return examples
