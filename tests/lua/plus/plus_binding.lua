-- The Lua class Plus before any renderer: its registration and constants, how each overloaded name
-- picks its form, the texts of its errors, and what the core methods answer without a renderer.
local check = require("support.assertions")
local plus = vx.GetPlus()
local Plus = vx.Plus

local function overload_error(name, prototypes)
	return "Wrong arguments for overloaded function 'Plus_" .. name .. "'\n  Possible C/C++ prototypes are:\n" ..
		table.concat(prototypes, "") .. ""
end
local function lines(prefix, list)
	local out = {}
	for i, parameters in ipairs(list) do
		out[i] = "    vx::Plus::" .. prefix .. parameters .. "\n"
	end
	return out
end

local clear_error = overload_error("Clear", lines("Clear", { "(vx::Color)", "()" }))
local ended_error = overload_error("IsAppEnded",
	lines("IsAppEnded", { "(vx::Plus::AppEndCondition) const", "() const" }))
local button_error = overload_error("MouseButtonDown",
	lines("MouseButtonDown", { "(vx::input::Device::ButtonCode) const", "() const" }))
local init_error = overload_error("RenderInit", lines("RenderInit", {
	"(int,int,int,vx::Window::Visibility,bool)", "(int,int,int,vx::Window::Visibility)", "(int,int,int)",
	"(int,int)", "(int,int,char const *,int,vx::Window::Visibility,bool)",
	"(int,int,char const *,int,vx::Window::Visibility)", "(int,int,char const *,int)", "(int,int,char const *)" }))
local camera_error = overload_error("SetCamera3D", lines("SetCamera3D", {
	"(float,float,float,float,float,float,float,float,float)", "(float,float,float,float,float,float,float,float)",
	"(float,float,float,float,float,float,float)", "(float,float,float,float,float,float)",
	"(float,float,float,float,float)", "(float,float,float,float)", "(float,float,float)",
	"(vx::Matrix4 const &,vx::Matrix44 const &)" }))

local function kind(name, arg, expected, got)
	return string.format("Error in vx::Plus::%s (arg %d), expected '%s' got '%s'", name, arg, expected, got)
end

-- Each snippet raises exactly its text: the overload errors, and the argument errors of the form
-- that the dispatcher chose (which tells the forms apart).
check.cases({
	{ name = "Clear, two colours", f = function() plus:Clear({ 1, 0, 0 }, { 0, 1, 0 }) end, text = clear_error },
	{ name = "Clear, short table", f = function() plus:Clear({ 1, 0 }) end,
		text = "Error in Plus_Clear (arg 2), expected 'vx::Color' got 'table'" },
	{ name = "Clear, nil colour", f = function() plus:Clear(nil) end,
		text = "Error in Plus_Clear (arg 2), expected 'vx::Color' got 'nil'" },
	{ name = "IsAppEnded, two flags", f = function() plus:IsAppEnded(1, 2) end, text = ended_error },
	{ name = "IsAppEnded, text", f = function() plus:IsAppEnded("any") end,
		text = kind("IsAppEnded", 2, "vx::Plus::AppEndCondition", "string") },
	{ name = "MouseButtonDown, two", f = function() plus:MouseButtonDown(0, 1) end, text = button_error },
	{ name = "RenderInit, one", f = function() plus:RenderInit(64) end, text = init_error },
	{ name = "RenderInit, seven", f = function() plus:RenderInit(64, 48, "p", 1, 0, false, 1) end,
		text = init_error },
	{ name = "RenderInit (w, h)", f = function() plus:RenderInit(64, "x") end,
		text = kind("RenderInit", 3, "int", "string") },
	{ name = "RenderInit, a table where aa or the path goes: the path form",
		f = function() plus:RenderInit(64, 48, {}) end, text = kind("RenderInit", 4, "char const *", "table") },
	{ name = "RenderInit, a numeric text: the aa form", f = function() plus:RenderInit(64, 48, "4", {}) end,
		text = kind("RenderInit", 5, "vx::Window::Visibility", "table") },
	{ name = "RenderInit, a path: the path form", f = function() plus:RenderInit(64, 48, "core", {}) end,
		text = kind("RenderInit", 5, "int", "table") },
	{ name = "RenderInit, five after the object without a boolean: the path form",
		f = function() plus:RenderInit(64, 48, 4, 0, {}) end,
		text = kind("RenderInit", 6, "vx::Window::Visibility", "table") },
	{ name = "RenderInit, a number then a boolean last: the aa form",
		f = function() plus:RenderInit(64, 48, 4, {}, true) end,
		text = kind("RenderInit", 5, "vx::Window::Visibility", "table") },
	{ name = "RenderInit, debug not a boolean", f = function() plus:RenderInit(64, 48, "p", 1, 0, 1) end,
		text = kind("RenderInit", 7, "bool", "number") },
	{ name = "SetCamera3D, one matrix", f = function() plus:SetCamera3D(vx.Matrix4()) end, text = camera_error },
	{ name = "SetCamera3D, ten numbers", f = function() plus:SetCamera3D(1, 2, 3, 4, 5, 6, 7, 8, 9, 10) end,
		text = camera_error },
	{ name = "SetCamera3D, a table for the projection", f = function() plus:SetCamera3D(vx.Matrix4(), {}) end,
		text = kind("SetCamera3D", 3, "vx::Matrix44 const &", "table") },
	{ name = "SetCamera3D, nil for the camera", f = function() plus:SetCamera3D(nil, vx.Matrix44()) end,
		text = kind("SetCamera3D", 2, "vx::Matrix4 const &", "nil") },
	{ name = "SetCamera3D, a text", f = function() plus:SetCamera3D(0, 2, "z") end,
		text = kind("SetCamera3D", 4, "float", "string") },
	{ name = "SetDepthTest2D, a number", f = function() plus:SetDepthTest2D(1) end,
		text = kind("SetDepthTest2D", 2, "bool", "number") },
	{ name = "SetBlend3D, a text", f = function() plus:SetBlend3D("alpha") end,
		text = kind("SetBlend3D", 2, "vx::render::BlendMode", "string") },
	{ name = "KeyDown, nil", f = function() plus:KeyDown(nil) end,
		text = kind("KeyDown", 2, "vx::input::Device::KeyCode", "nil") },
	{ name = "InitExtern, a number", f = function() plus:InitExtern(1, nil, nil, nil) end,
		text = kind("InitExtern", 2, "vx::gpu::Renderer *", "number") },
	{ name = "InitExtern, the wrong object", f = function() plus:InitExtern(nil, nil, nil, vx.Vector3()) end,
		text = "Error in Plus_InitExtern (arg 5), expected 'vx::render::RenderSystemAsync *' got 'vx::Vector3 *'" },
	{ name = "Flip, too many", f = function() plus:Flip(1) end,
		text = "Error in vx::Plus::Flip expected 1..1 args, got 2" },
	{ name = "GetPlus, an argument", f = function() vx.GetPlus(1) end,
		text = "Error in vx::GetPlus expected 0..0 args, got 1" },
	-- nil, or another object, in place of the Plus object.
	{ name = "Flip on nil", f = function() plus.Flip(nil) end, text = kind("Flip", 1, "vx::Plus *", "nil") },
	{ name = "GetScreenWidth on nil", f = function() plus.GetScreenWidth(nil) end,
		text = kind("GetScreenWidth", 1, "vx::Plus const *", "nil") },
	{ name = "Clear on nil", f = function() plus.Clear(nil) end, text = kind("Clear", 1, "vx::Plus *", "nil") },
	{ name = "IsAppEnded on nil", f = function() plus.IsAppEnded(nil, 1) end,
		text = kind("IsAppEnded", 1, "vx::Plus const *", "nil") },
	{ name = "RenderInit on nil", f = function() plus.RenderInit(nil, 64, 48) end,
		text = kind("RenderInit", 1, "vx::Plus *", "nil") },
	{ name = "GetMousePos on a vector", f = function() plus.GetMousePos(vx.Vector3()) end,
		text = "Error in Plus_GetMousePos (arg 1), expected 'vx::Plus *' got 'vx::Vector3 *'" },
}, function(case)
	check.raises_exactly(case.text, case.f)
end)

-- The class: constants in its table and in the module, no constructor.
check.equal({ Plus.EndOnEscapePressed, Plus.EndOnDefaultWindowClosed, Plus.EndOnAny }, { 1, 2, 65535 })
check.equal({ vx.Plus_EndOnEscapePressed, vx.Plus_EndOnDefaultWindowClosed, vx.Plus_EndOnAny }, { 1, 2, 65535 })
check.raises("attempt to call", function() return Plus() end)
check.equal(rawequal(vx.GetPlus(), plus), false, "a new box each time")
vx.GetPlus():SetBlend2D(1)
check.equal(plus:GetBlend2D(), 1, "the same object behind every box")
plus:SetBlend2D(0)
plus = nil
collectgarbage()
plus = vx.GetPlus()
check.equal(plus:GetBlend2D(), 0, "collecting a box leaves the object")

-- Without a renderer: nothing to hand out, the window counts as closed, frame calls do nothing.
check.equal({ plus:GetRenderer(), plus:GetRendererAsync(), plus:GetRenderSystem(), plus:GetRenderSystemAsync() },
	{ nil, nil, nil, nil })
check.equal(plus:HasOutputWindow(), false)
check.equal({ plus:IsAppEnded(), plus:IsAppEnded(Plus.EndOnDefaultWindowClosed),
	plus:IsAppEnded(Plus.EndOnEscapePressed), plus:IsAppEnded(0) }, { true, true, false, false })
plus:Clear()
plus:Clear({ 1, 0, 0 })
plus:Commit2D()
plus:Commit3D()
plus:Flip()
check.equal({ plus:GetScreenWidth(), plus:GetScreenHeight() }, { 0, 0 })
plus:RenderUninit()
plus:UninitExtern()

-- Render state: setters and getters of both engines.
check.equal({ plus:GetBlend2D(), plus:GetDepthTest2D(), plus:GetDepthWrite2D() }, { 0, false, false })
check.equal({ plus:GetBlend3D(), plus:GetDepthTest3D(), plus:GetDepthWrite3D() }, { 0, true, true })
plus:SetBlend3D(2)
plus:SetDepthTest2D(true)
plus:SetDepthWrite3D(false)
check.equal({ plus:GetBlend3D(), plus:GetDepthTest2D(), plus:GetDepthWrite3D() }, { 2, true, false })
plus:SetBlend3D(0)
plus:SetDepthTest2D(false)
plus:SetDepthWrite3D(true)
plus:Set2DOriginIsTopLeft(false)

-- The camera: copies out, the matrix form stored unchanged, the float form with its defaults.
local camera = vx.Matrix4.TranslationMatrix(vx.Vector3(1, 2, 3))
local projection = vx.Matrix44()
plus:SetCamera3D(camera, projection)
local a, b = plus:GetCamera3DMatrix(), plus:GetCamera3DMatrix()
check.equal(a == b, true)
a:SetRow(3, vx.Vector3(9, 9, 9))
check.equal({ a:GetTranslation().x, b:GetTranslation().x, plus:GetCamera3DMatrix():GetTranslation().x }, { 9, 1, 1 },
	"independent copies")
plus:SetCamera3D(0, 2, -5)
local t = plus:GetCamera3DMatrix():GetTranslation()
check.equal({ t.x, t.y, t.z }, { 0, 2, -5 })
local p = plus:GetCamera3DProjectionMatrix()
check.near(p:GetRow(0).x, 1 / math.tan(math.rad(30)), "zoom over an aspect of 1 without a viewport", 1e-5)
plus:SetCamera3D(0, 0, 0, 0, 0, 0, 90, 1, 10)
check.near(plus:GetCamera3DProjectionMatrix():GetRow(0).x, 1, "90 degrees", 1e-6)

-- Input and clock shortcuts.
local x, y = plus:GetMousePos()
check.equal({ type(x), type(y) }, { "number", "number" })
local dx, dy = plus:GetMouseDt()
check.equal({ type(dx), type(dy) }, { "number", "number" })
check.equal({ plus:MouseButtonDown(), plus:KeyDown(vx.InputDevice.KeyA), plus:KeyPress(vx.InputDevice.KeyA),
	plus:KeyReleased(vx.InputDevice.KeyA) }, { false, false, false, false })
check.equal(plus:GetKeyboard():IsDown(vx.InputDevice.KeyA), false)
check.equal(plus:GetMouse():IsButtonDown(0), false)
check.equal(plus:GetClockDt():get_sec(), 0, "no update yet")
plus:ResetClock()
check.equal(type(plus:UpdateClock():get_sec()), "number")

-- MountFilePath takes nil or a missing folder without complaint.
plus:MountFilePath(nil)
plus:MountFilePath("/no/such/folder")
print("the Plus class binds the core")
