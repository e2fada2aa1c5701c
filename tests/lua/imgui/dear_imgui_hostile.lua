-- A script that hands the GUI what the library would abort or crash on, inside real frames on the
-- offscreen renderer: every flag bit, numbers past 32 bits, NaN, nil and empty labels, printf
-- formats, zero sizes, huge tables and texts, scopes never closed, and ends with the lock held and
-- a window open. Each frame must go by, and a plain window after them must still draw its button
-- where it belongs.
local check = require("support.assertions")
local D = vx.DearImGui

local plus = vx.GetPlus()
check.equal(plus:RenderInit(160, 120), true, "set up")
local gui = vx.GetDearImGui()
gui:SetIniFilename(nil)

local nan, huge = 0 / 0, 2 ^ 40
local big_items, big_values = {}, {}
for i = 1, 100000 do big_items[i] = i end
for i = 1, 1000000 do big_values[i] = (i % 7 == 0) and nan or i end
local long_text = string.rep("x", 100000)

-- Each case runs inside a window of its own frame.
check.cases({
	{ name = "every window flag", f = function() gui:End(); gui:Begin("all", 0xFFFFFFFF) end },
	{ name = "flags past 32 bits", f = function() gui:End(); gui:Begin("big", huge) end },
	{ name = "negative flags", f = function() gui:End(); gui:Begin("negative", -1) end },
	{ name = "empty and nil window names", f = function() gui:Begin(""); gui:End(); gui:Begin(nil); gui:End() end },
	{ name = "nil and empty labels", f = function()
		gui:Button(nil); gui:Button(""); gui:Selectable(nil); gui:TreeNode(nil); gui:CollapsingHeader("")
		gui:Text(nil); gui:LabelText(nil, nil); gui:Checkbox(nil, true); gui:InputText(nil, nil)
		gui:SmallButton(nil); gui:RadioButton(nil, false); gui:MenuItem(nil, nil)
	end },
	{ name = "popup with a nil id", f = function() gui:OpenPopup(nil); gui:BeginPopup(nil) end },
	{ name = "set conditions of several bits", f = function()
		gui:SetNextWindowPos(1, 1, 3); gui:SetNextWindowSize(50, 50, 0xFF); gui:SetNextWindowCollapsed(false, -1)
		gui:SetNextWindowPosCenter(huge)
	end },
	{ name = "mouse buttons out of range", f = function()
		check.equal({ gui:IsItemClicked(5), gui:IsItemClicked(-1), gui:IsItemClicked(huge) }, { false, false, false })
	end },
	{ name = "zero and NaN sizes", f = function()
		gui:InvisibleButton("zero"); gui:InvisibleButton("nan", nan, nan); gui:Dummy(-5, nan)
		gui:SetWindowFontScale(0); gui:SetWindowFontScale(nan); gui:SameLine(nan, nan); gui:ProgressBar(nan, nan, nan)
		gui:BeginChild("child", huge, huge); gui:EndChild()
	end },
	{ name = "slider limits and formats", f = function()
		gui:SliderInt("i", 5, -2 ^ 31, 2 ^ 31); gui:SliderInt("f", 5, 0, 10, "%s %s %s")
		gui:SliderInt("n", 5, 0, 10, "%n"); gui:SliderFloat("s", 1, 0, 10, "%s%s"); gui:SliderFloat("p", 1, 0, 10, "%f", 3)
		gui:SliderFloat("range", 1, 3.4e38, -3.4e38); gui:SliderAngle("a", nan, nan, nan)
		gui:SlideriVector2("v", vx.iVector2(1, 2), 0, 10, "%d %d %n")
		gui:SliderVector3("v3", vx.Vector3(1, 2, 3), 0, 1, "%99999f", nan)
	end },
	{ name = "every text flag", f = function()
		gui:InputText("t", "x", 0xFFFFFFFF); gui:InputTextMultiline("m", "x", 0, 0, huge)
		gui:InputInt("i", 2 ^ 53, huge, -huge, 0xFFFFFFFF); gui:InputFloat("f", nan, nan, nan, huge, -1)
		gui:InputVector4("v", vx.Vector4(1, 2, 3, 4), huge, 0xFFFFFFFF)
	end },
	{ name = "every tree flag", f = function()
		if gui:TreeNodeEx("t", 0xFFFFFFFF) then gui:TreePop() end
		gui:TreeNodeEx("u", huge)
	end },
	{ name = "mouse cursors out of range", f = function() gui:SetMouseCursor(huge); gui:SetMouseCursor(-7) end },
	{ name = "huge tables and texts", f = function()
		gui:Combo("c", big_items, 99999); gui:ListBox("l", big_items, huge)
		gui:PlotLines("p", big_values); gui:PlotHistogram("h", big_values, nan, nan, nil, vx.Vector2(huge, huge))
		gui:InputText("long", long_text); gui:Text(long_text)
	end },
	{ name = "textures that are nil", f = function()
		gui:Image(nil, vx.Vector2(10, 10)); gui:ImageButton(nil, vx.Vector2(10, 10), vx.Vector2(0, 0), vx.Vector2(1, 1), huge)
	end },
	{ name = "scopes never closed", f = function()
		gui:TreePush("p"); gui:BeginGroup(); gui:BeginTooltip(); gui:BeginChild("c"); gui:Begin("inner")
	end },
	{ name = "ends that close nothing", f = function()
		gui:EndChild(); gui:EndGroup(); gui:TreePop(); gui:EndMenu(); gui:EndMenuBar(); gui:EndMainMenuBar()
		gui:EndPopup(); gui:EndTooltip(); gui:End(); gui:End()
	end },
	{ name = "a menu bar in a window without one", f = function()
		if not gui:BeginMenuBar() then gui:EndMenuBar() end
		gui:BeginMenu("m"); gui:EndMenu(); gui:BeginMainMenuBar(); gui:BeginMainMenuBar()
	end },
	{ name = "font scale extremes", f = function()
		gui:SetFontGlobalScale(nan); gui:SetFontGlobalScale(0); gui:SetFontGlobalScale(-1); gui:SetFontGlobalScale(1)
	end },
}, function(case)
	gui:Lock()
	gui:Begin("case")
	case.f()
	gui:End()
	gui:Unlock()
	plus:Flip()
	plus:Flip()
end)

-- Unbalanced locks: an Unlock too many is refused, the frame goes on.
gui:Unlock()
gui:Lock()
gui:Lock()
gui:Unlock()
gui:Unlock()
gui:Unlock()

-- A plain window after them, with SameLine's defaults: after the item with the style's spacing
-- (8), or at the position given.
local min, beside, placed
for _ = 1, 3 do
	gui:Lock()
	gui:SetNextWindowPos(0, 0)
	gui:SetNextWindowSize(160, 120)
	gui:Begin("plain", D.WindowFlags_NoTitleBar + D.WindowFlags_NoResize)
	gui:Button("Press", 80, 30)
	min = gui:GetItemRectMin()
	gui:SameLine()
	gui:Button("B", 20, 30)
	beside = gui:GetItemRectMin()
	gui:SameLine(130)
	gui:Button("C", 20, 30)
	placed = gui:GetItemRectMin()
	gui:End()
	gui:Unlock()
	plus:Flip()
end
check.equal({ min.x, min.y }, { 8, 8 }, "the GUI still lays out a plain window")
check.equal({ beside.x, beside.y }, { 96, 8 }, "SameLine() follows with the default spacing")
check.equal({ placed.x, placed.y }, { 130, 8 }, "SameLine(130) places at 130")
check.equal(io.open("imgui.ini"), nil, "no settings file with a nil name")

-- The run ends with the lock held and a window open: the shut-down releases and closes them.
gui:Lock()
gui:Begin("left at exit")
print("the GUI survived the hostile frames")
