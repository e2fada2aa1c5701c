-- GpuRenderer's lifecycle from Lua: the one renderer of the process, opening and closing, its
-- names and hardware record, its output windows (GpuWindow), the class constants, and the errors
-- of wrong arguments.
local check = require("support.assertions")

check.equal(vx.GetRenderer(), nil, "no renderer before one is made")
check.raises_exactly("Error in GetRenderer expected 0..0 args, got 1", vx.GetRenderer, 1)
check.raises_exactly("Error in vx::egl::Renderer::Renderer expected 0..0 args, got 1", vx.EglRenderer, 1)

local renderer = vx.EglRenderer()
check.contains(tostring(renderer), "EglRenderer", "the constructor's class")
check.equal(renderer:get_refcount(), 1, "the script holds the one reference")
check.equal(vx.EglRenderer(), nil, "a second renderer is refused while one exists")

-- GetRenderer gives the same renderer as a GpuRenderer, which keeps it alive while the value lives.
local current = vx.GetRenderer()
check.contains(tostring(current), "GpuRenderer", "the declared class")
check.equal(swig_equals(current, renderer), true, "the same renderer")
check.equal(renderer:get_refcount(), 2, "the value holds a reference")
current = nil
collectgarbage()
check.equal(renderer:get_refcount(), 1, "released with the value")

-- Opening: wrong arguments change nothing; a renderer that cannot open is a script error.
local open_prototypes = "Wrong arguments for overloaded function 'GpuRenderer_Open'\n" ..
	"  Possible C/C++ prototypes are:\n" ..
	"    vx::gpu::Renderer::Open(uint,uint,char,vx::Window::Visibility,void *,bool)\n" ..
	"    vx::gpu::Renderer::Open(uint,uint,char,vx::Window::Visibility,void *)\n" ..
	"    vx::gpu::Renderer::Open(uint,uint,char,vx::Window::Visibility)\n" ..
	"    vx::gpu::Renderer::Open(uint,uint,char)\n" ..
	"    vx::gpu::Renderer::Open(uint,uint)\n"
check.cases({
	{ name = "width only", call = function() return renderer:Open(64) end, message = open_prototypes },
	{ name = "too many", call = function() return renderer:Open(8, 8, 32, 0, nil, false, 1) end,
		message = open_prototypes },
	{ name = "negative width", call = function() return renderer:Open(-1, 8) end,
		message = "number must not be negative" },
	{ name = "number as debug", call = function() return renderer:Open(8, 8, 32, 0, nil, 1) end,
		message = "Error in vx::gpu::Renderer::Open (arg 7), expected 'bool' got 'number'" },
	{ name = "text as width", call = function() return renderer:Open("wide", 8) end,
		message = "Error in vx::gpu::Renderer::Open (arg 2), expected 'uint' got 'string'" },
	{ name = "an object as handle", call = function() return renderer:Open(8, 8, 32, 0, vx.Vector3()) end,
		message = "Error in GpuRenderer_Open (arg 6), expected 'vx::Window::Handle *' got 'vx::Vector3 *'" },
	{ name = "nil renderer", call = function() return renderer.Open(nil, 8, 8) end,
		message = "Error in vx::gpu::Renderer::Open (arg 1), expected 'vx::gpu::Renderer *' got 'nil'" },
	{ name = "another class as renderer", call = function() return renderer.Open(vx.Vector3(), 8, 8) end,
		message = "Error in GpuRenderer_Open (arg 1), expected 'vx::gpu::Renderer *' got 'vx::Vector3 *'" },
	{ name = "a window too large", call = function() return renderer:Open(100000, 100000) end,
		message = "SWIG_ValueError:Cannot open renderer" },
}, function(case) check.raises_exactly(case.message, case.call) end)
check.equal(renderer:GetDefaultOutputWindow(), nil, "no window after the failed opens")

check.equal(renderer:Open(64, 48), true, "opens")
check.equal(renderer:Open(64, 48), true, "opening again answers true")
check.equal(renderer:GetName(), "EGL", "name")
check.equal(type(renderer:GetDescription()), "string", "description")
check.equal(type(renderer:GetVersion()), "string", "version")

-- The hardware record is a copy: it outlives the renderer, and changes stay in it.
local info = renderer:GetHardwareInfo()
check.contains(tostring(info), "GpuHardwareInfo", "hardware record")
check.contains(tostring(info.name), "string", "the name is a string object")
local made = vx.GpuHardwareInfo()
made.name = info.name
made.vendor = vx.string()
check.contains(tostring(made.vendor), "string", "written text reads back as a string object")
-- Only string objects are taken: a plain Lua string fails the type test like any other value.
check.cases({
	{ field = "name", value = "Device", got = "string" }, { field = "vendor", value = "Vendor", got = "string" },
	{ field = "name", value = {}, got = "table" }, { field = "vendor", value = 7, got = "number" },
	{ field = "name", value = nil, got = "nil" },
	-- An object of another class passes the type test and fails its conversion, named by the setter.
	{ field = "vendor", value = vx.Vector3(),
		message = "Error in GpuHardwareInfo_vendor_set (arg 2), expected 'vx::string *' got 'vx::Vector3 *'" },
}, function(case)
	local message = case.message or "Error in vx::gpu::HardwareInfo::" .. case.field ..
		" (arg 2), expected 'vx::string *' got '" .. case.got .. "'"
	check.raises_exactly(message, function() made[case.field] = case.value end)
end)
check.raises_exactly("Error in vx::gpu::HardwareInfo::HardwareInfo expected 0..0 args, got 1", vx.GpuHardwareInfo, 1)

-- Output windows.
local default = renderer:GetDefaultOutputWindow()
check.contains(tostring(default), "GpuWindow", "the default window")
check.equal(default:IsOpen(), true, "open")
check.equal(swig_equals(renderer:GetCurrentOutputWindow(), default), true, "current at first")
local window_size = default:GetSize()
check.equal({ window_size.x, window_size.y }, { 64, 48 }, "client size")
window_size.x = 7
check.equal(default:GetSize().x, 64, "the size is a copy")
default:SetTitle("Renderer test")
default:Invalidate()
local handle = default:GetHandle()
check.equal(type(handle), "userdata", "an opaque handle")
check.equal(swig_equals(renderer:GetOutputWindow(handle), default), true, "found by its handle")
check.equal(renderer:GetOutputWindow(nil), nil, "no window for no handle")

local second = renderer:NewOutputWindow(16, 8)
check.equal(second:GetSize().x, 16, "a second window")
check.cases({
	{ name = "the window given", set = function() renderer:SetOutputWindow(second) end, current = second },
	{ name = "nil means the default", set = function() renderer:SetOutputWindow(nil) end, current = default },
	{ name = "so does no argument", set = function()
		renderer:SetOutputWindow(second)
		renderer:SetOutputWindow()
	end, current = default },
}, function(case)
	case.set()
	check.equal(swig_equals(renderer:GetCurrentOutputWindow(), case.current), true, case.name)
end)
renderer:UpdateOutputWindow()
renderer:UpdateOutputWindow(nil)
local second_handle = second:GetHandle()
renderer:FreeOutputWindow(second)
check.equal(second:IsOpen(), false, "a freed window is closed")
check.equal(renderer:GetOutputWindow(second_handle), nil, "and no longer the renderer's")
renderer:FreeOutputWindow(nil)

check.cases({
	{ name = "SetOutputWindow", call = function() renderer:SetOutputWindow(default, default) end,
		message = "Wrong arguments for overloaded function 'GpuRenderer_SetOutputWindow'\n" ..
			"  Possible C/C++ prototypes are:\n" ..
			"    vx::gpu::Renderer::SetOutputWindow(vx::gpu::Window *)\n" ..
			"    vx::gpu::Renderer::SetOutputWindow()\n" },
	{ name = "NewOutputWindow", call = function() renderer:NewOutputWindow(16) end,
		message = "Wrong arguments for overloaded function 'GpuRenderer_NewOutputWindow'\n" ..
			"  Possible C/C++ prototypes are:\n" ..
			"    vx::gpu::Renderer::NewOutputWindow(uint,uint,char,vx::Window::Visibility,void *)\n" ..
			"    vx::gpu::Renderer::NewOutputWindow(uint,uint,char,vx::Window::Visibility)\n" ..
			"    vx::gpu::Renderer::NewOutputWindow(uint,uint,char)\n" ..
			"    vx::gpu::Renderer::NewOutputWindow(uint,uint)\n" },
	{ name = "GetName", call = function() renderer:GetName(1) end,
		message = "Error in vx::gpu::Renderer::GetName expected 1..1 args, got 2" },
	{ name = "a window as renderer", call = function() renderer.GetName(default) end,
		message = "Error in GpuRenderer_GetName (arg 1), expected 'vx::gpu::Renderer *' got 'vx::gpu::Window *'" },
	{ name = "a renderer as window", call = function() renderer:FreeOutputWindow(renderer) end,
		message = "Error in GpuRenderer_FreeOutputWindow (arg 2), expected 'vx::gpu::Window *' got 'vx::egl::Renderer *'" },
	{ name = "nil window", call = function() default.IsOpen(nil) end,
		message = "Error in vx::gpu::Window::IsOpen (arg 1), expected 'vx::gpu::Window const *' got 'nil'" },
}, function(case) check.raises_exactly(case.message, case.call) end)

-- Closing drops the windows; the renderer opens again.
renderer:Close()
check.equal(renderer:GetDefaultOutputWindow(), nil, "closed: no window")
check.equal(default:IsOpen(), false, "the old window value answers closed")
check.equal(renderer:GetOutputWindow(handle), nil, "nor is it found")
check.equal(renderer:Open(32, 32), true, "opens again")
renderer:Close()

-- Constants, on the class and in the module.
check.cases({
	{ "BlitTextureBackgroundDefault", 0 }, { "BlitTextureBackgroundNoDataCopy", 1 },
	{ "FillSolid", 0 }, { "FillWireframe", 1 }, { "FillLast", 2 },
	{ "CullFront", 0 }, { "CullBack", 1 }, { "CullLast", 2 },
	{ "DepthNever", 0 }, { "DepthLess", 1 }, { "DepthEqual", 2 }, { "DepthLessEqual", 3 }, { "DepthGreater", 4 },
	{ "DepthNotEqual", 5 }, { "DepthGreaterEqual", 6 }, { "DepthAlways", 7 }, { "DepthFuncLast", 8 },
	{ "BlendZero", 0 }, { "BlendOne", 1 }, { "BlendSrcAlpha", 2 }, { "BlendOneMinusSrcAlpha", 3 },
	{ "BlendDstAlpha", 4 }, { "BlendOneMinusDstAlpha", 5 }, { "BlendLast", 6 },
	{ "ClearColor", 1 }, { "ClearDepth", 2 }, { "ClearAll", 65535 },
}, function(case)
	check.equal(vx.GpuRenderer[case[1]], case[2], case[1])
	check.equal(vx["GpuRenderer_" .. case[1]], case[2], case[1])
end)

-- The last reference closes and deletes the renderer; then another may be made.
renderer = nil
collectgarbage()
check.equal(vx.GetRenderer(), nil, "deleted with its last reference")
local next_one = vx.EglRenderer()
check.equal(swig_equals(vx.GetRenderer(), next_one), true, "a new renderer after the first is gone")
print("GpuRenderer opens, closes, names itself and manages its output windows")
