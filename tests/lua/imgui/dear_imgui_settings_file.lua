-- The GUI's settings file from a script, in a folder of its own: a FIFO where the file belongs
-- (by the default name or a given one) is never waited on, a run that shows no window writes no
-- file, and one that shows a window writes it under the default name.
local check = require("support.assertions")

local plus = vx.GetPlus()
local gui = vx.GetDearImGui()

local function is_fifo(name)
	return os.execute("test -p " .. name) == 0
end

-- Frames of the renderer opened and closed again, with a window in each when asked.
local function run(frames, window)
	check.equal(plus:RenderInit(160, 120), true, "set up")
	for _ = 1, frames do
		if window then
			gui:Lock()
			gui:SetNextWindowPos(8, 8)
			gui:SetNextWindowSize(96, 64)
			gui:Begin("Kept")
			gui:Text("settings")
			gui:End()
			gui:Unlock()
		end
		plus:Flip()
	end
	plus:RenderUninit()
end

-- A FIFO by the default name: the first frame and the close go by; the FIFO stays.
check.equal(os.execute("mkfifo imgui.ini"), 0, "FIFO made")
run(3, true)
check.equal(is_fifo("imgui.ini"), true, "the FIFO is left as it was")
os.remove("imgui.ini")

-- No window shown: no file.
run(3, false)
check.equal(io.open("imgui.ini"), nil, "no settings file without a window")

-- A window shown: the file, by the default name.
run(3, true)
local file = assert(io.open("imgui.ini"), "a settings file after a window")
local text = file:read("*a")
file:close()
check.contains(text, "[Window][Kept]", "the window's settings")

-- A FIFO by a given name, and a folder: the close goes by and both stay as they were.
check.equal(os.execute("mkfifo given.ini && mkdir folder.ini"), 0, "FIFO and folder made")
for _, name in ipairs({ "given.ini", "folder.ini" }) do
	gui:SetIniFilename(name)
	run(3, true)
end
check.equal(is_fifo("given.ini"), true, "the given FIFO is left as it was")
check.equal(os.execute("test -d folder.ini"), 0, "the folder is left as it was")
print("the settings file was read and written as a whole regular file")
