-- The class DearImGui and the debugger switches without a renderer: the object and its constants,
-- the method table, what every kind of widget answers while no GUI frame is open (the values a
-- script gives come back), and the argument errors as tables of calls and their exact texts.
local check = require("support.assertions")
local D = vx.DearImGui

local gui = vx.GetDearImGui()
check.equal(type(gui), "userdata", "the process's GUI object")
check.equal(rawequal(getmetatable(gui), getmetatable(vx.GetDearImGui())), true)
check.equal(getmetatable(D).__call, nil, "no constructor")
collectgarbage()
check.equal(vx.GetDearImGui():GetVersion(), "1.86", "collecting a box leaves the object alone")

-- The 56 constants, in the class table and in the module.
local constants = {
	WindowFlags_Default = 0, WindowFlags_NoTitleBar = 1, WindowFlags_NoResize = 2, WindowFlags_NoMove = 4,
	WindowFlags_NoScrollbar = 8, WindowFlags_NoScrollWithMouse = 16, WindowFlags_NoCollapse = 32,
	WindowFlags_AlwaysAutoResize = 64, WindowFlags_ShowBorders = 128, WindowFlags_NoSavedSettings = 256,
	WindowFlags_NoInputs = 512, WindowFlags_MenuBar = 1024, WindowFlags_HorizontalScrollbar = 2048,
	WindowFlags_NoFocusOnAppearing = 4096, WindowFlags_NoBringToFrontOnFocus = 8192,
	WindowFlags_AlwaysVerticalScrollbar = 16384, WindowFlags_AlwaysHorizontalScrollbar = 32768,
	WindowFlags_AlwaysUseWindowPadding = 65536,
	TextFlags_Default = 0, TextFlags_CharsDecimal = 1, TextFlags_CharsHexadecimal = 2, TextFlags_CharsUppercase = 4,
	TextFlags_CharsNoBlank = 8, TextFlags_AutoSelectAll = 16, TextFlags_EnterReturnsTrue = 32,
	TextFlags_CallbackCompletion = 64, TextFlags_CallbackHistory = 128, TextFlags_CallbackAlways = 256,
	TextFlags_CallbackCharFilter = 512, TextFlags_AllowTabInput = 1024, TextFlags_CtrlEnterForNewLine = 2048,
	TextFlags_NoHorizontalScroll = 4096, TextFlags_AlwaysInsertMode = 8192, TextFlags_ReadOnly = 16384,
	TextFlags_Password = 32768,
	ImGuiMouseCursor_Arrow = 0, ImGuiMouseCursor_TextInput = 1, ImGuiMouseCursor_Move = 2,
	ImGuiMouseCursor_ResizeNS = 3, ImGuiMouseCursor_ResizeEW = 4, ImGuiMouseCursor_ResizeNESW = 5,
	ImGuiMouseCursor_ResizeNWSE = 6,
	ImGuiSetCond_Always = 1, ImGuiSetCond_Once = 2, ImGuiSetCond_FirstUseEver = 4, ImGuiSetCond_Appearing = 8,
	ImGuiTreeNodeFlags_Selected = 1, ImGuiTreeNodeFlags_Framed = 2, ImGuiTreeNodeFlags_AllowOverlapMode = 4,
	ImGuiTreeNodeFlags_NoTreePushOnOpen = 8, ImGuiTreeNodeFlags_NoAutoOpenOnLog = 16,
	ImGuiTreeNodeFlags_DefaultOpen = 32, ImGuiTreeNodeFlags_OpenOnDoubleClick = 64,
	ImGuiTreeNodeFlags_OpenOnArrow = 128, ImGuiTreeNodeFlags_Leaf = 256, ImGuiTreeNodeFlags_Bullet = 512,
}
local count = 0
for name, value in pairs(constants) do
	count = count + 1
	check.equal(D[name], value, name)
	check.equal(vx["DearImGui_" .. name], value, "DearImGui_" .. name)
end
local in_class = 0
for _ in pairs(D) do in_class = in_class + 1 end
check.equal({ count, in_class }, { 56, 56 }, "every constant, and nothing else in the class table")
check.equal(D.WindowFlags_NoTitleBar + D.WindowFlags_NoResize, 3)
check.equal(vx.DearImGui_WindowFlags_MenuBar, 1024)

-- The 109 methods.
local methods = { "SetIniFilename", "GetFontGlobalScale", "SetFontGlobalScale", "GetFontAllowUserScaling",
	"SetFontAllowUserScaling", "Begin", "End", "BeginChild", "EndChild", "GetContentRegionMax",
	"GetContentRegionAvail", "GetContentRegionAvailWidth", "GetWindowContentRegionMin", "GetWindowContentRegionMax",
	"GetWindowContentRegionWidth", "SetWindowFontScale", "SetNextWindowPos", "SetNextWindowPosCenter",
	"SetNextWindowSize", "SetNextWindowCollapsed", "BeginGroup", "EndGroup", "Separator", "SameLine", "Spacing",
	"Dummy", "Indent", "Unindent", "Text", "TextColored", "TextDisabled", "TextWrapped", "LabelText", "Bullet",
	"BulletText", "Button", "SmallButton", "InvisibleButton", "CollapsingHeader", "Checkbox", "RadioButton", "Combo",
	"ColorButton", "ColorEdit", "PlotLines", "PlotHistogram", "ProgressBar", "InputText", "InputTextMultiline",
	"InputFloat", "InputVector2", "InputVector3", "InputVector4", "InputInt", "InputiVector2", "SliderFloat",
	"SliderVector2", "SliderVector3", "SliderVector4", "SliderAngle", "SliderInt", "SlideriVector2", "Image",
	"ImageButton", "TreeNode", "TreeNodeEx", "TreePush", "TreePop", "SetNextTreeNodeOpen", "Selectable", "ListBox",
	"SetTooltip", "BeginTooltip", "EndTooltip", "BeginMainMenuBar", "EndMainMenuBar", "BeginMenuBar", "EndMenuBar",
	"BeginMenu", "EndMenu", "MenuItem", "OpenPopup", "BeginPopup", "EndPopup", "CloseCurrentPopup", "IsItemHovered",
	"IsItemHoveredRect", "IsItemActive", "IsItemClicked", "IsItemVisible", "IsAnyItemHovered", "IsAnyItemActive",
	"GetItemRectMin", "GetItemRectMax", "GetItemRectSize", "SetItemAllowOverlap", "IsWindowHovered",
	"IsWindowFocused", "IsRootWindowFocused", "IsRootWindowOrAnyChildFocused", "EnableMouseCursor", "GetMouseCursor",
	"SetMouseCursor", "WantCaptureMouse", "WantCaptureKeyboard", "WantTextInput", "GetVersion", "Lock", "Unlock" }
check.equal(#methods, 109)
for _, name in ipairs(methods) do check.equal(type(gui[name]), "function", name) end

-- The debugger switch.
check.equal(vx.GetEnableDebugger(), false, "off at start")
vx.SetEnableDebugger(true)
check.equal(vx.GetEnableDebugger(), true)
vx.SetEnableDebugger(false)
vx.DebuggerPauseScene(true)
check.equal(vx.GetEnableDebugger(), true, "pausing shows the debugger, also without a renderer")
vx.DebuggerPauseScene(false)
check.equal(vx.GetEnableDebugger(), true, "resuming leaves it shown")
vx.SetEnableDebugger(false)

-- Outside a GUI frame nothing is drawn: every call answers what it was given, false for clicks and
-- changes, zero sizes; edited values come back as they went in, numbers truncated where ints.
local v2, v3, v4 = vx.Vector2(1, 2), vx.Vector3(1, 2, 3), vx.Vector4(1, 2, 3, 4)
local iv = vx.iVector2(4, 5)
local function same_vector(a, b) return a.x == b.x and a.y == b.y and a.z == b.z and a.w == b.w end
check.cases({
	{ name = "Begin", call = function() return gui:Begin("w") end, results = { false } },
	{ name = "Begin flags 1.9", call = function() return gui:Begin("w", 1.9) end, results = { false } },
	{ name = "Button", call = function() return gui:Button("b", 80) end, results = { false } },
	{ name = "InvisibleButton", call = function() return gui:InvisibleButton("i") end, results = { false } },
	{ name = "Checkbox true", call = function() return gui:Checkbox("c", true) end, results = { true } },
	{ name = "Checkbox false", call = function() return gui:Checkbox("c", false) end, results = { false } },
	{ name = "Combo", call = function() return gui:Combo("c", { "a", "b", "c" }, 2) end, results = { 2 } },
	{ name = "Combo past the items", call = function() return gui:Combo("c", { "a" }, 7.8) end, results = { 7 } },
	{ name = "ListBox", call = function() return gui:ListBox("l", { "x", "y" }, -1) end, results = { false, -1 } },
	{ name = "InputInt 2.9", call = function() return gui:InputInt("i", 2.9) end, results = { false, 2 } },
	{ name = "InputInt -2.9", call = function() return gui:InputInt("i", -2.9, 5, 50, 0) end, results = { false, -2 } },
	{ name = "InputFloat", call = function() return gui:InputFloat("f", 1.5) end, results = { false, 1.5 } },
	{ name = "SliderFloat", call = function() return gui:SliderFloat("f", 0.25, 0, 1) end, results = { false, 0.25 } },
	{ name = "SliderAngle", call = function() return gui:SliderAngle("a", 1) end, results = { false, 1 } },
	{ name = "SliderInt", call = function() return gui:SliderInt("s", 3, 1, 10) end, results = { false, 3 } },
	{ name = "InputText", call = function() return gui:InputText("t", "hello") end, results = { "hello" } },
	{ name = "InputText number", call = function() return gui:InputText("t", 12) end, results = { "12" } },
	{ name = "InputText nil", call = function() return gui:InputText("t", nil) end, results = { "" } },
	{ name = "InputTextMultiline", call = function() return gui:InputTextMultiline("t", "a\nb", 50) end,
		results = { "a\nb" } },
	{ name = "InputiVector2", call = function() return gui:InputiVector2("v", iv) end, results = { false } },
	{ name = "SlideriVector2", call = function() return gui:SlideriVector2("v", iv, 0, 9) end, results = { false } },
	{ name = "CollapsingHeader", call = function() return gui:CollapsingHeader("h") end, results = { false } },
	{ name = "TreeNode", call = function() return gui:TreeNode("id", "label") end, results = { false } },
	{ name = "MenuItem", call = function() return gui:MenuItem("m") end, results = { false } },
	{ name = "IsItemClicked", call = function() return gui:IsItemClicked() end, results = { false } },
	{ name = "PlotLines", call = function() return gui:PlotLines("p", { 1, 2 }, 0, 1) end, results = {} },
	{ name = "Image", call = function() return gui:Image(nil, v2) end, results = {} },
	{ name = "ImageButton", call = function() return gui:ImageButton(nil, v2) end, results = { false } },
	{ name = "ProgressBar", call = function() return gui:ProgressBar(0.25) end, results = {} },
	{ name = "End", call = function() return gui:End() end, results = {} },
	{ name = "GetContentRegionAvailWidth", call = function() return gui:GetContentRegionAvailWidth() end,
		results = { 0 } },
}, function(case)
	local results = { case.call() }
	check.equal(select("#", case.call()), #case.results, "result count")
	check.equal(results, case.results)
end)
check.cases({
	{ "InputVector2", v2 }, { "InputVector3", v3 }, { "InputVector4", v4 },
	{ "SliderVector2", v2, 0, 10 }, { "SliderVector3", v3, 0, 10 }, { "SliderVector4", v4, 0, 10 },
}, function(case)
	local changed, edited = gui[case[1]](gui, "v", unpack(case, 2))
	check.equal(changed, false)
	check.equal(getmetatable(edited), getmetatable(case[2]), "the argument's class")
	check.equal(rawequal(edited, case[2]), false, "a new vector")
	check.equal(same_vector(edited, case[2]), true, "equal to the argument")
	edited.x = 99
	check.equal(case[2].x, 1, "the argument is never changed")
end)
check.equal({ iv.x, iv.y }, { 4, 5 })
local colour = gui:ColorEdit("c", { 1, 0, 0 })
check.near(colour, { r = 1, g = 0, b = 0, a = 1 }, "ColorEdit with a table of three")
local given = vx.Color(0.25, 0.5, 0.75, 0.5)
local shown = gui:ColorButton(given)
check.equal(rawequal(shown, given), false, "ColorButton answers a new Color")
check.near(shown, { r = 0.25, g = 0.5, b = 0.75, a = 0.5 })
local size1, size2 = gui:GetItemRectSize(), gui:GetItemRectSize()
check.equal(rawequal(size1, size2), false, "a new Vector2 each call")
size1.x = 5
check.equal(gui:GetItemRectSize().x, 0, "changing it changes nothing")
check.equal(gui:GetMouseCursor(), 0)

-- Wrong counts, kinds and objects: the exact texts.
local function overload(name, prototypes)
	local lines = { "Wrong arguments for overloaded function 'DearImGui_" .. name ..
		"'\n  Possible C/C++ prototypes are:\n" }
	for _, parameters in ipairs(prototypes) do
		lines[#lines + 1] = "    vx::DearImGui::" .. name .. "(" .. parameters .. ")\n"
	end
	return table.concat(lines)
end
local plot = { "char const *,vx::array< float > const &,float,float,char const *,vx::Vector2",
	"char const *,vx::array< float > const &,float,float,char const *",
	"char const *,vx::array< float > const &,float,float",
	"char const *,vx::array< float > const &,char const *,vx::Vector2",
	"char const *,vx::array< float > const &,char const *", "char const *,vx::array< float > const &" }
local kind = "Error in %s (arg %d), expected '%s' got '%s'"
check.cases({
	{ function() gui:Begin() end, overload("Begin", { "char const *,vx::DearImGui::WindowFlags", "char const *" }) },
	{ function() gui:BeginChild() end, overload("BeginChild", { "char const *,float,float,bool",
		"char const *,float,float", "char const *,float", "char const *" }) },
	{ function() gui:SetNextWindowPos(1) end, overload("SetNextWindowPos", {
		"float,float,vx::DearImGui::SetCondition", "float,float" }) },
	{ function() gui:SetNextWindowSize(1, 2, 3, 4) end, overload("SetNextWindowSize", {
		"float,float,vx::DearImGui::SetCondition", "float,float" }) },
	{ function() gui:SetNextWindowPosCenter(1, 2) end, overload("SetNextWindowPosCenter", {
		"vx::DearImGui::SetCondition", "" }) },
	{ function() gui:SetNextWindowCollapsed() end, overload("SetNextWindowCollapsed", {
		"bool,vx::DearImGui::SetCondition", "bool" }) },
	{ function() gui:SameLine(1, 2, 3) end, overload("SameLine", { "float,float", "float", "" }) },
	{ function() gui:CollapsingHeader() end, overload("CollapsingHeader", { "char const *,bool", "char const *" }) },
	{ function() gui:Selectable() end, overload("Selectable", { "char const *,bool", "char const *" }) },
	{ function() gui:BeginMenu() end, overload("BeginMenu", { "char const *,bool", "char const *" }) },
	{ function() gui:TreeNode() end, overload("TreeNode", { "char const *", "char const *,char const *" }) },
	{ function() gui:MenuItem() end, overload("MenuItem", { "char const *,char const *,bool,bool",
		"char const *,char const *,bool", "char const *,char const *", "char const *" }) },
	{ function() gui:IsItemClicked(1, 2) end, overload("IsItemClicked", { "int", "" }) },
	{ function() gui:Button("a", 1, 2, 3) end, overload("Button", { "char const *,float,float",
		"char const *,float", "char const *" }) },
	{ function() gui:InvisibleButton() end, overload("InvisibleButton", { "char const *,float,float",
		"char const *,float", "char const *" }) },
	{ function() gui:ColorButton() end, overload("ColorButton", { "vx::Color,bool,bool", "vx::Color,bool",
		"vx::Color" }) },
	{ function() gui:ColorEdit("c") end, overload("ColorEdit", { "char const *,vx::Color,bool",
		"char const *,vx::Color" }) },
	{ function() gui:PlotLines("p") end, overload("PlotLines", plot) },
	{ function() gui:PlotHistogram("p", {}, 1, 2, "o", v2, 7) end, overload("PlotHistogram", plot) },
	{ function() gui:ProgressBar() end, overload("ProgressBar", { "float,float,float,char const *",
		"float,float,float", "float,float", "float" }) },
	{ function() gui:InputText("t") end, overload("InputText", {
		"char const *,char const *,vx::DearImGui::InputTextFlags", "char const *,char const *" }) },
	{ function() gui:InputTextMultiline("t") end, overload("InputTextMultiline", {
		"char const *,char const *,float,float,vx::DearImGui::InputTextFlags", "char const *,char const *,float,float",
		"char const *,char const *,float", "char const *,char const *" }) },
	{ function() gui:InputFloat("f") end, overload("InputFloat", {
		"char const *,float *,float,float,int,vx::DearImGui::InputTextFlags", "char const *,float *,float,float,int",
		"char const *,float *,float,float", "char const *,float *,float", "char const *,float *" }) },
	{ function() gui:InputVector3("v") end, overload("InputVector3", {
		"char const *,vx::Vector3 *,int,vx::DearImGui::InputTextFlags", "char const *,vx::Vector3 *,int",
		"char const *,vx::Vector3 *" }) },
	{ function() gui:InputInt("i") end, overload("InputInt", {
		"char const *,int *,int,int,vx::DearImGui::InputTextFlags", "char const *,int *,int,int",
		"char const *,int *,int", "char const *,int *" }) },
	{ function() gui:InputiVector2("v") end, overload("InputiVector2", {
		"char const *,vx::iVector2 *,vx::DearImGui::InputTextFlags", "char const *,vx::iVector2 *" }) },
	{ function() gui:SliderVector2("v", v2) end, overload("SliderVector2", {
		"char const *,vx::Vector2 *,float,float,char const *,float", "char const *,vx::Vector2 *,float,float,char const *",
		"char const *,vx::Vector2 *,float,float" }) },
	{ function() gui:SliderAngle("a") end, overload("SliderAngle", { "char const *,float *,float,float",
		"char const *,float *,float", "char const *,float *" }) },
	{ function() gui:SliderInt("s", 1) end, overload("SliderInt", { "char const *,int *,int,int,char const *",
		"char const *,int *,int,int" }) },
	{ function() gui:SlideriVector2("s", iv) end, overload("SlideriVector2", {
		"char const *,vx::iVector2 *,int,int,char const *", "char const *,vx::iVector2 *,int,int" }) },
	{ function() gui:Image(nil) end, overload("Image", {
		"vx::gpu::Texture *,vx::Vector2,vx::Vector2,vx::Vector2,vx::Color,vx::Color",
		"vx::gpu::Texture *,vx::Vector2,vx::Vector2,vx::Vector2,vx::Color",
		"vx::gpu::Texture *,vx::Vector2,vx::Vector2,vx::Vector2", "vx::gpu::Texture *,vx::Vector2,vx::Vector2",
		"vx::gpu::Texture *,vx::Vector2" }) },
	{ function() gui:ImageButton(nil) end, overload("ImageButton", {
		"vx::gpu::Texture *,vx::Vector2,vx::Vector2,vx::Vector2,int,vx::Color,vx::Color",
		"vx::gpu::Texture *,vx::Vector2,vx::Vector2,vx::Vector2,int,vx::Color",
		"vx::gpu::Texture *,vx::Vector2,vx::Vector2,vx::Vector2,int",
		"vx::gpu::Texture *,vx::Vector2,vx::Vector2,vx::Vector2", "vx::gpu::Texture *,vx::Vector2,vx::Vector2",
		"vx::gpu::Texture *,vx::Vector2" }) },
	-- Single forms: the exact count.
	{ function() gui:Text() end, "Error in vx::DearImGui::Text expected 2..2 args, got 1" },
	{ function() gui:End(1) end, "Error in vx::DearImGui::End expected 1..1 args, got 2" },
	{ function() gui:Checkbox("c") end, "Error in vx::DearImGui::Checkbox expected 3..3 args, got 2" },
	{ function() gui:Combo("c", {}) end, "Error in vx::DearImGui::Combo expected 4..4 args, got 3" },
	{ function() gui:ListBox("c", {}, 1, 2) end, "Error in vx::DearImGui::ListBox expected 4..4 args, got 5" },
	{ function() vx.GetDearImGui(1) end, "Error in vx::GetDearImGui expected 0..0 args, got 1" },
	{ function() vx.GetEnableDebugger(true) end, "Error in vx::GetEnableDebugger expected 0..0 args, got 1" },
	{ function() vx.SetEnableDebugger() end, "Error in vx::SetEnableDebugger expected 1..1 args, got 0" },
	-- Kinds, in the order of the arguments.
	{ function() vx.SetEnableDebugger(1) end, kind:format("vx::SetEnableDebugger", 1, "bool", "number") },
	{ function() vx.DebuggerPauseScene("yes") end, kind:format("vx::DebuggerPauseScene", 1, "bool", "string") },
	{ function() gui.Text(nil, "x") end, kind:format("vx::DearImGui::Text", 1, "vx::DearImGui *", "nil") },
	{ function() gui.SetIniFilename(nil, "") end, kind:format("vx::DearImGui::SetIniFilename", 1, "vx::DearImGui *",
		"nil") },
	{ function() gui.GetMouseCursor(nil) end, kind:format("vx::DearImGui::GetMouseCursor", 1,
		"vx::DearImGui const *", "nil") },
	{ function() gui.Button({}, "b") end, kind:format("vx::DearImGui::Button", 1, "vx::DearImGui *", "table") },
	{ function() gui.Text(v2, "x") end, kind:format("DearImGui_Text", 1, "vx::DearImGui *", "vx::Vector2 *|vx::tVector2< float > *") },
	{ function() gui:Text({}) end, kind:format("vx::DearImGui::Text", 2, "char const *", "table") },
	{ function() gui:Begin("w", "x") end, kind:format("vx::DearImGui::Begin", 3, "vx::DearImGui::WindowFlags",
		"string") },
	{ function() gui:SetNextWindowPos(1, 2, {}) end, kind:format("vx::DearImGui::SetNextWindowPos", 4,
		"vx::DearImGui::SetCondition", "table") },
	{ function() gui:TreeNodeEx("t", true) end, kind:format("vx::DearImGui::TreeNodeEx", 3,
		"vx::DearImGui::TreeNodeFlags", "boolean") },
	{ function() gui:SetMouseCursor(nil) end, kind:format("vx::DearImGui::SetMouseCursor", 2,
		"vx::DearImGui::MouseCursor", "nil") },
	{ function() gui:IsItemClicked("left") end, kind:format("vx::DearImGui::IsItemClicked", 2, "int", "string") },
	{ function() gui:SetFontGlobalScale(nil) end, kind:format("vx::DearImGui::SetFontGlobalScale", 2, "float", "nil") },
	{ function() gui:EnableMouseCursor(1) end, kind:format("vx::DearImGui::EnableMouseCursor", 2, "bool", "number") },
	{ function() gui:Checkbox("c", 1) end, kind:format("vx::DearImGui::Checkbox", 3, "bool", "number") },
	{ function() gui:Checkbox("c", nil) end, kind:format("vx::DearImGui::Checkbox", 3, "bool", "nil") },
	{ function() gui:InputInt("i", "x") end, kind:format("vx::DearImGui::InputInt", 3, "int *", "string") },
	{ function() gui:InputFloat("f", nil) end, kind:format("vx::DearImGui::InputFloat", 3, "float *", "nil") },
	{ function() gui:InputText("t", "x", "bold") end, kind:format("vx::DearImGui::InputText", 4,
		"vx::DearImGui::InputTextFlags", "string") },
	{ function() gui:InputiVector2("v", nil) end, kind:format("vx::DearImGui::InputiVector2", 3, "vx::iVector2 *",
		"nil") },
	{ function() gui:SlideriVector2("v", nil, 1, 2) end, kind:format("vx::DearImGui::SlideriVector2", 3,
		"vx::iVector2 *", "nil") },
	{ function() gui:Image(nil, nil) end, kind:format("vx::DearImGui::Image", 3, "vx::Vector2", "nil") },
	{ function() gui:Image(v2, v2) end, kind:format("DearImGui_Image", 2, "vx::gpu::Texture *", "vx::Vector2 *|vx::tVector2< float > *") },
	-- Converted after every kind test: tables, colours and edited vectors.
	{ function() gui:Combo("c", "abc", 0) end, "Expected a table of string, got string" },
	{ function() gui:ListBox("c", nil, 0) end, "Expected a table of string, got nil" },
	{ function() gui:PlotLines("p", 5) end, "Expected a table of float, got number" },
	{ function() gui:PlotHistogram("p", "x", 0, 1) end, "Expected a table of float, got string" },
	{ function() gui:ColorButton({ 0, 1 }) end, kind:format("DearImGui_ColorButton", 2, "vx::Color", "table") },
	{ function() gui:ColorEdit("c", "red") end, kind:format("DearImGui_ColorEdit", 3, "vx::Color", "string") },
	{ function() gui:TextColored("t", nil) end, kind:format("DearImGui_TextColored", 3, "vx::Color", "nil") },
	{ function() gui:Image(nil, v2, v2, v2, { 1 }) end, kind:format("DearImGui_Image", 6, "vx::Color", "table") },
	{ function() gui:InputVector2("v", { 1, 2 }) end, kind:format("DearImGui_InputVector2", 3, "vx::Vector2 *",
		"table") },
	{ function() gui:InputVector3("v", nil) end, kind:format("DearImGui_InputVector3", 3, "vx::Vector3 *", "nil") },
	{ function() gui:SliderVector4("v", v3, 0, 1) end, kind:format("DearImGui_SliderVector4", 3, "vx::Vector4 *",
		"vx::Vector3 *") },
	-- A kind error comes before a conversion error further left.
	{ function() gui:Combo("c", 5, "x") end, kind:format("vx::DearImGui::Combo", 4, "int", "string") },
	{ function() gui:InputVector2("v", nil, "x") end, kind:format("vx::DearImGui::InputVector2", 4, "int", "string") },
}, function(case) check.raises_exactly(case[2], case[1]) end)

-- The plots' five arguments: two numbers are the scale, a text and a vector the overlay and size.
check.succeeds(gui.PlotLines, gui, "p", { 1, 2 }, 0, "1")
check.succeeds(gui.PlotLines, gui, "p", { 1, 2 }, "overlay", v2)
check.raises_exactly(kind:format("vx::DearImGui::PlotLines", 5, "vx::Vector2", "number"), gui.PlotLines, gui, "p",
	{ 1 }, "overlay", 3)
check.raises_exactly(kind:format("vx::DearImGui::PlotHistogram", 4, "char const *", "table"), gui.PlotHistogram, gui,
	"p", { 1 }, {}, v2)
print("the GUI's class answers and refuses as it should")
