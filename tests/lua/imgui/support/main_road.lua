-- The GUI's main road from a script on the offscreen renderer: a borderless window over the whole
-- 160 x 120 frame holding a button, a check box, a text field, a slider and a combo, built between
-- Lock and Unlock every frame, with a stand-in user moving the mouse, clicking and typing. Then the
-- engine debugger's menu bar shown and hidden from the script, and no settings file left behind.
-- With task workers made before RenderInit, the frames are shown on worker 0 while the script
-- builds the next one; the GUI lock keeps each frame whole.
local check = require("support.assertions")
local D = vx.DearImGui

return function(workers)
local hook = assert(package.loadlib(assert(os.getenv("MORVANE_INPUT_EVENTS"), "the hook's path"),
	"luaopen_input_events"))()
local plus = vx.GetPlus()
if workers then
	plus:CreateWorkers()
end
check.equal(plus:RenderInit(160, 120), true, "set up")
local gui = vx.GetDearImGui()
check.equal(getmetatable(gui) == getmetatable(vx.GetDearImGui()), true, "a DearImGui box")
gui:SetIniFilename("")

-- With workers a flip only queues the shown frame: a script that ran ahead would add its next
-- window to the frame still open. Asking for the window waits for the rendering worker.
local function flip()
	plus:Flip()
	if workers then
		plus:IsAppEnded(vx.Plus.EndOnDefaultWindowClosed)
	end
end

local state = { checked = false, text = "ab", upper = "q r", slider = 3, combo = 0 }
local rects = {}
local function rect_of(name)
	local min, max = gui:GetItemRectMin(), gui:GetItemRectMax()
	rects[name] = { min.x, min.y, max.x, max.y }
end

-- The window's widgets: the main road's, then those picked from lists.
local function main_widgets()
	local clicked = gui:Button("Press", 80, 30)
	rect_of("button")
	state.checked = gui:Checkbox("check", state.checked)
	rect_of("check")
	state.text = gui:InputText("text", state.text)
	rect_of("text")
	state.upper = gui:InputText("upper", state.upper, vx.DearImGui_TextFlags_CharsUppercase +
		vx.DearImGui_TextFlags_CharsNoBlank)
	rect_of("upper")
	local changed, value = gui:SliderInt("slider", state.slider, 1, 10)
	check.equal(type(changed), "boolean")
	state.slider = value
	state.combo = gui:Combo("combo", { "a", "b", "c" }, state.combo)
	return clicked
end
local function list_widgets()
	state.combo = gui:Combo("combo", { "a", "b", "c" }, state.combo)
	rect_of("combo")
	state.list_changed, state.list = gui:ListBox("list", { "x", "y" }, state.list)
	rect_of("list")
end
local widgets = main_widgets

-- One frame: the window and its widgets, then the flip. Answers whether the button was clicked.
local function frame()
	plus:Clear({ 0, 0, 1 })
	gui:Lock()
	gui:SetNextWindowPos(0, 0)
	gui:SetNextWindowSize(160, 120)
	check.equal(gui:Begin("main", D.WindowFlags_NoTitleBar + D.WindowFlags_NoResize), true, "the window shows")
	local clicked = widgets()
	gui:End()
	gui:Unlock()
	flip()
	return clicked
end

local picture = vx.Picture()
local function pixel(x, y)
	check.equal(plus:GetRendererAsync():CaptureFramebuffer(picture):get(), true, "captured")
	local c = picture:GetPixelRGBA(x, y)
	return { math.floor(c.x * 255 + 0.5), math.floor(c.y * 255 + 0.5), math.floor(c.z * 255 + 0.5) }
end
local function near(got, want, what)
	for i = 1, 3 do
		if math.abs(got[i] - want[i]) > 3 then
			error(what .. ": expected " .. table.concat(want, ",") .. ", got " .. table.concat(got, ","), 2)
		end
	end
end
local function centre_y(r) return math.floor((r[2] + r[4]) / 2) end
local function centre(r) return math.floor((r[1] + r[3]) / 2), centre_y(r) end
-- Frames until the events pushed before them have reached the widgets; answers the clicks seen.
local function frames(count)
	local clicks = 0
	for _ = 1, count do
		if frame() then clicks = clicks + 1 end
	end
	return clicks
end

check.equal(frames(3), 0, "no click without input")
check.equal(rects.button, { 8, 8, 88, 38 }, "the button's rectangle, inside the window's padding")
local x, y = centre(rects.button)
-- A pixel of the button beside its label: the label covers the centre.
local beside_label = { rects.button[1] + 4, y }
local plain = pixel(unpack(beside_label))
hook.push_motion(x, y)
check.equal(frames(3), 0, "hovering clicks nothing")
-- The default (dark) style's hovered button colour, opaque: 0.26, 0.59, 0.98.
near(pixel(unpack(beside_label)), { 66, 150, 250 }, "hovered")
check.equal(plain[1] == 66 and plain[2] == 150, false, "not the hovered colour before")
hook.push_button(1, true)
check.equal(frames(3), 0, "pressing clicks nothing yet")
hook.push_button(1, false)
check.equal(frames(3), 1, "the release clicks at exactly one frame")
check.equal(frames(2), 0, "and no later one")

-- A click at a window pixel, seen by the frames that follow.
local function click(x, y)
	hook.push_motion(x, y)
	frames(2)
	hook.push_button(1, true)
	frames(2)
	hook.push_button(1, false)
	frames(3)
end

-- A click on the check box ticks it; the script stores the state back.
click(centre(rects.check))
check.equal(state.checked, true, "ticked")
hook.push_motion(150, 115)
frames(2)
check.equal(state.checked, true, "stays ticked")

-- A click into the text field, then typed text, which InputText gives back.
click(centre(rects.text))
check.equal(gui:WantTextInput(), true, "the field has the keyboard")
hook.push_text("xy")
frames(3)
check.equal(state.text, "abxy", "typed text comes back")

-- Options as numbers: 12 turns what is typed to upper case and refuses blanks; the text given
-- stays as it was.
click(centre(rects.upper))
hook.push_text("a b")
frames(3)
check.equal(state.upper, "q rAB", "upper case, no blank")
check.equal(state.text, "abxy", "the other field keeps its text")
check.equal({ state.slider, state.combo }, { 3, 0 }, "untouched widgets keep their values")

-- Picks from lists, whose indices count from 0: the combo's third item, 17 pixels apart in the
-- popup that opens below it, and the list box's second line.
widgets = list_widgets
state.list = -1
frames(2)
check.equal({ state.combo, state.list, state.list_changed }, { 0, -1, false }, "nothing picked yet")
click(rects.combo[1] + 20, centre_y(rects.combo))
check.equal(state.combo, 0, "the popup is open")
click(rects.combo[1] + 20, rects.combo[4] + 43)
check.equal(state.combo, 2, "c picked")
local changes = 0
hook.push_motion(rects.list[1] + 20, rects.list[2] + 26)
frames(2)
hook.push_button(1, true)
frames(2)
hook.push_button(1, false)
for _ = 1, 3 do
	frame()
	if state.list_changed then changes = changes + 1 end
end
check.equal({ state.list, changes }, { 1, 1 }, "y picked, one change")
widgets = main_widgets

-- The debugger's menu bar over the top rows: shown by pausing, hidden by the switch.
local function menu_bar_pixels()
	check.equal(plus:GetRendererAsync():CaptureFramebuffer(picture):get(), true, "captured")
	local covered = 0
	for row = 2, 13 do
		for column = 0, 159 do
			local c = picture:GetPixelRGBA(column, row)
			if not (c.x == 0 and c.y == 0 and c.z == 1) then covered = covered + 1 end
		end
	end
	return covered
end
local function empty_frame()
	plus:Clear({ 0, 0, 1 })
	flip()
end
empty_frame()
empty_frame()
check.equal(menu_bar_pixels(), 0, "nothing but the clear colour without a window")
check.equal(vx.GetEnableDebugger(), false)
vx.DebuggerPauseScene(true)
check.equal(vx.GetEnableDebugger(), true, "pausing shows the debugger")
empty_frame()
empty_frame()
check.equal(menu_bar_pixels() > 160 * 12 / 2, true, "the menu bar covers the top rows")
vx.SetEnableDebugger(false)
check.equal(vx.GetEnableDebugger(), false)
empty_frame()
empty_frame()
check.equal(menu_bar_pixels(), 0, "hidden again")
vx.DebuggerPauseScene(false)

plus:RenderUninit()
check.equal(io.open("imgui.ini"), nil, "no settings file")
if workers then
	plus:DeleteWorkers()
end
end
