-- The Lua classes of the input system: the system and its devices as the process starts them,
-- the code constants, device descriptions, references held by boxes, and every argument error.
local check = require("support.assertions")
local D = vx.InputDevice

local system = vx.GetInputSystem()
check.equal(type(system), "userdata", "the process has an input system")
check.equal(system:Update(), nil, "Update answers nothing")

-- The system's own devices come first, in this order.
local devices = system:GetDevices()
check.equal(devices[1]:GetId(), "mouse")
check.equal(devices[1]:GetName(), "Mouse")
check.equal(devices[2]:GetId(), "keyboard")
check.equal(devices[2]:GetName(), "Keyboard")
check.equal(#system:GetDevices(), #devices, "a fresh table of the same length each time")
assert(not rawequal(system:GetDevices()[1], devices[1]), "each description is a new copy")

local desc = vx.DeviceDesc()
check.equal({ desc:GetId(), desc:GetName() }, { "", "" }, "a new description is empty")
check.equal(type(vx.VectorDeviceDesc()), "userdata", "a new empty list")

-- Devices by id: unknown and empty ids are not errors.
check.cases({
	{ name = "nil", id = nil },
	{ name = "empty", id = "" },
	{ name = "unknown", id = "trackball" },
	{ name = "number", id = 12 },
	{ name = "pad slot past the last", id = "xinput4" },
}, function(case) check.equal(system:GetDevice(case.id), nil) end)

-- The mouse names itself in lower case; its description says "Mouse".
local keyboard, mouse = vx.GetKeyboard(), vx.GetMouse()
check.cases({
	{ name = "keyboard", device = keyboard, type = D.TypeKeyboard, device_name = "Keyboard" },
	{ name = "mouse", device = mouse, type = D.TypeMouse, device_name = "mouse" },
	{ name = "keyboard by id", device = system:GetDevice("keyboard"), type = D.TypeKeyboard, device_name = "Keyboard" },
	{ name = "mouse by id", device = system:GetDevice("mouse"), type = D.TypeMouse, device_name = "mouse" },
}, function(case)
	check.equal(case.device:GetType(), case.type, "type")
	check.equal(case.device:GetName(), case.device_name, "name")
end)

-- Two boxes of one device each hold a reference of their own.
collectgarbage()
local before = keyboard:get_refcount()
local again = vx.GetKeyboard()
assert(not rawequal(again, keyboard), "a second box")
check.equal(keyboard:get_refcount(), before + 1, "the second box holds a reference")
again = nil
collectgarbage()
check.equal(keyboard:get_refcount(), before, "a collected box gives its reference back")

-- A device without matrices answers the identity, as a new Matrix4.
local matrix = keyboard:GetMatrix(0)
check.equal(tostring(matrix == vx.Matrix4.Identity), "true", "GetMatrix gives the identity")
matrix:SetRow(0, vx.Vector3(1, 2, 3))
check.equal(tostring(vx.Matrix4.Identity:GetRow(0) == vx.Vector3(1, 0, 0)), "true", "the result is a copy")

-- A script gives back only the references it took.
keyboard:add_ref()
check.equal(keyboard:get_refcount(), before + 1, "add_ref")
keyboard:remove_ref()
check.equal(keyboard:get_refcount(), before, "remove_ref gives back the taken reference")
check.raises("no reference taken by add_ref to release", keyboard.remove_ref, keyboard)
check.equal(keyboard:get_refcount(), before, "remove_ref without add_ref keeps the boxes' references")

-- Nothing is pressed without a window; unknown codes answer false or 0, not errors.
local codes = { 0, D.KeyA, D.KeyLast, -1, 1000, 2 ^ 31, -2 ^ 31 - 1, 0 / 0, "55", 1.9 }
check.cases(codes, function(code)
	for _, device in ipairs({ keyboard, mouse }) do
		for _, query in ipairs({ "IsDown", "WasDown", "WasPressed", "WasReleased",
			"IsButtonDown", "WasButtonDown", "WasButtonPressed", "WasButtonReleased" }) do
			check.equal(device[query](device, code), false, query)
		end
		for _, query in ipairs({ "GetValue", "GetLastValue", "GetDelta" }) do
			check.equal(device[query](device, code), 0, query)
		end
		check.equal(device:SetValue(code, 0.5), false, "SetValue")
		check.equal(device:SetEffect(code, 1), false, "SetEffect")
	end
end)
check.equal({ mouse:GetValueRange(D.InputAxisX) }, { false, 0, 0 }, "the mouse reports no range")
check.equal({ keyboard:GetValueRange(D.InputAxisZ) }, { false, 0, 0 }, "nor does the keyboard")

-- The text-input signal lives with the system and is not Lua's.
local signal = system:GetTextInputSignal()
local listeners = signal:GetListenerCount()
check.equal(type(listeners), "number")
signal:Emit("é")
signal:Emit({}) -- any value is taken as its text, a table as the empty one
check.equal(signal:GetListenerCount(), listeners, "emitting keeps the listeners")

-- Constants: class fields and module members "InputDevice_<name>" with the enumerations' values.
check.cases({
	{ "TypeAny", 0 }, { "TypeKeyboard", 1 }, { "TypeMouse", 2 }, { "TypePad", 3 }, { "TypeTouch", 4 }, { "TypeHMD", 5 },
	{ "KeyLShift", 0 }, { "KeyTab", 8 }, { "KeyEscape", 22 }, { "KeyF1", 23 }, { "KeyReturn", 39 },
	{ "KeyNumpad0", 40 }, { "KeyEnter", 54 }, { "KeyA", 55 }, { "KeyZ", 80 }, { "KeyLast", 81 },
	{ "Button0", 0 }, { "Button30", 30 }, { "ButtonBack", 31 }, { "ButtonCrossRight", 43 }, { "ButtonLast", 44 },
	{ "InputAxisX", 0 }, { "InputRotR", 11 }, { "InputButton0", 12 }, { "InputButton15", 27 }, { "InputLast", 28 },
	{ "Vibrate", 0 }, { "VibrateLeft", 1 }, { "VibrateRight", 2 }, { "ConstantForce", 3 }, { "MatrixHead", 0 },
}, function(case)
	check.equal(D[case[1]], case[2], case[1])
	check.equal(vx["InputDevice_" .. case[1]], case[2], "InputDevice_" .. case[1])
end)

-- Argument errors name the engine member, or the Lua function for a box of another class.
local window = vx.Window()
check.cases({
	{ name = "GetInputSystem count", call = function() return vx.GetInputSystem(1) end,
		message = "Error in vx::GetInputSystem expected 0..0 args, got 1" },
	{ name = "GetKeyboard count", call = function() return vx.GetKeyboard(nil) end,
		message = "Error in vx::GetKeyboard expected 0..0 args, got 1" },
	{ name = "GetMouse count", call = function() return vx.GetMouse(1, 2) end,
		message = "Error in vx::GetMouse expected 0..0 args, got 2" },
	{ name = "DeviceDesc count", call = function() return vx.DeviceDesc(1) end,
		message = "Error in vx::input::DeviceDesc::DeviceDesc expected 0..0 args, got 1" },
	{ name = "VectorDeviceDesc count", call = function() return vx.VectorDeviceDesc({}) end,
		message = "Error in vx::vector< vx::input::DeviceDesc >::vector expected 0..0 args, got 1" },
	{ name = "Update count", call = function() system:Update(1) end,
		message = "Error in vx::input::System::Update expected 1..1 args, got 2" },
	{ name = "Update nil", call = function() system.Update(nil) end,
		message = "Error in vx::input::System::Update (arg 1), expected 'vx::input::System *' got 'nil'" },
	{ name = "GetDevices number", call = function() return system.GetDevices(3) end,
		message = "Error in vx::input::System::GetDevices (arg 1), expected 'vx::input::System const *' got 'number'" },
	{ name = "GetDevice table id", call = function() return system:GetDevice({}) end,
		message = "Error in vx::input::System::GetDevice (arg 2), expected 'char const *' got 'table'" },
	{ name = "GetDevice other class", call = function() return system.GetDevice(window, "mouse") end,
		message = "Error in InputSystem_GetDevice (arg 1), expected 'vx::input::System *' got 'vx::Window *'" },
	{ name = "GetTextInputSignal count", call = function() return system:GetTextInputSignal(1) end,
		message = "Error in vx::input::System::GetTextInputSignal expected 1..1 args, got 2" },
	{ name = "GetId other class", call = function() return desc.GetId(window) end,
		message = "Error in DeviceDesc_GetId (arg 1), expected 'vx::input::DeviceDesc *' got 'vx::Window *'" },
	{ name = "GetName string", call = function() return desc.GetName("x") end,
		message = "Error in vx::input::DeviceDesc::GetName (arg 1), expected 'vx::input::DeviceDesc *' got 'string'" },
	{ name = "IsDown count", call = function() return keyboard:IsDown() end,
		message = "Error in vx::input::Device::IsDown expected 2..2 args, got 1" },
	{ name = "IsDown key text", call = function() return keyboard:IsDown("A") end,
		message = "Error in vx::input::Device::IsDown (arg 2), expected 'vx::input::Device::KeyCode' got 'string'" },
	{ name = "IsDown other class", call = function() return keyboard.IsDown(window, 1) end,
		message = "Error in InputDevice_IsDown (arg 1), expected 'vx::input::Device *' got 'vx::Window *'" },
	{ name = "IsDown nil", call = function() return keyboard.IsDown(nil, 1) end,
		message = "Error in vx::input::Device::IsDown (arg 1), expected 'vx::input::Device const *' got 'nil'" },
	{ name = "IsButtonDown boolean", call = function() return mouse:IsButtonDown(true) end,
		message = "Error in vx::input::Device::IsButtonDown (arg 2), expected 'vx::input::Device::ButtonCode' got 'boolean'" },
	{ name = "GetValue table", call = function() return mouse:GetValue({}) end,
		message = "Error in vx::input::Device::GetValue (arg 2), expected 'vx::input::Device::InputCode' got 'table'" },
	{ name = "SetValue receiver", call = function() return mouse.SetValue(desc, 0, 1) end,
		message = "Error in InputDevice_SetValue (arg 1), expected 'vx::input::Device *' got 'vx::input::DeviceDesc *'" },
	{ name = "SetValue nil", call = function() return mouse.SetValue(nil, 0, 1) end,
		message = "Error in vx::input::Device::SetValue (arg 1), expected 'vx::input::Device *' got 'nil'" },
	{ name = "SetValue value", call = function() return mouse:SetValue(0, "x") end,
		message = "Error in vx::input::Device::SetValue (arg 3), expected 'float' got 'string'" },
	{ name = "SetEffect effect", call = function() return mouse:SetEffect(nil, 1) end,
		message = "Error in vx::input::Device::SetEffect (arg 2), expected 'vx::input::Device::Effect' got 'nil'" },
	{ name = "GetValueRange count", call = function() return mouse:GetValueRange() end,
		message = "Error in vx::input::Device::GetValueRange expected 2..2 args, got 1" },
	{ name = "add_ref other class", call = function() return keyboard.add_ref(window) end,
		message = "Error in shared_object_add_ref (arg 1), expected 'vx::shared_object *' got 'vx::Window *'" },
	{ name = "Emit count", call = function() return signal:Emit() end,
		message = "Error in vx::Signal1< vx::string >::Emit expected 2..2 args, got 1" },
}, function(case) check.raises_exactly(case.message, case.call) end)
print("the input system and its devices are bound")
