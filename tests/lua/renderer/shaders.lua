-- GpuRenderer's shader methods from Lua: making and loading shaders (from files, through the
-- cache or not, and from text), making one current, and setting its variables by name, each
-- checked on the colour the shader then draws.
local check = require("support.assertions")

check.equal(vx.GetFilesystem():Mount(vx.StdFileDriver(), "@here/"), true, "the test folder")
local renderer = vx.EglRenderer()
check.equal(renderer:Open(8, 8), true, "opens")
renderer:SetViewport(vx.fRect(0, 0, 8, 8))
renderer:SetDefaultStates()
renderer:EnableCulling(false)

-- New shaders are empty and not ready.
local unnamed, named = renderer:NewShader(), renderer:NewShader("named")
check.equal({ unnamed:GetName(), named:GetName() }, { "", "named" }, "names")
check.equal({ unnamed:IsReady(), named:get_refcount() }, { false, 1 }, "not ready, one reference")
check.equal(renderer:NewShader(nil):GetName(), "", "a nil name is empty")

-- Loading: the cache makes one shader per path; a missing file gives nil.
-- The GUI keeps its own shader there from the open on.
local at_open = renderer:GetShaderCacheContent()
check.equal(#at_open, 1, "the GUI's shader only")
check.equal(at_open[1]:GetName(), "imgui_shader.isl", "named as the GUI names it")
local cached = renderer:LoadShader("@here/flat.isl")
check.equal({ cached:GetName(), cached:IsReady(), cached:IsFailed() }, { "@here/flat.isl", true, false }, "loaded")
check.equal(swig_equals(renderer:LoadShader("@here/flat.isl", true), cached), true, "the cached one again")
local uncached = renderer:LoadShader("@here/flat.isl", false)
check.equal(swig_equals(uncached, cached), false, "loaded apart from the cache")
check.equal(uncached:IsReady(), true, "and ready too")
check.equal(renderer:LoadShader("@here/missing.isl"), nil, "a missing file")
check.equal(renderer:LoadShader(nil), nil, "no path")
local from_text = renderer:LoadShader("text.isl", "variant { vertex { source %{ %out.position% = vec4(0.0); %} } }")
check.equal(from_text:IsReady() and not from_text:IsFailed(), true, "from text, through the cache by default")
local content = renderer:GetShaderCacheContent()
check.equal(#content, 3, "the cache holds the cached file and text")
check.equal({ content[2]:GetName(), content[3]:GetName() }, { "@here/flat.isl", "text.isl" }, "in load order")
check.equal(content[2]:get_refcount() > 1, true, "each entry holds its own reference")

-- SetShader answers whether the shader can draw.
check.cases({
	{ name = "nil", shader = nil, answer = false },
	{ name = "a new shader", shader = unnamed, answer = false },
	{ name = "a loaded one", shader = cached, answer = true },
}, function(case) check.equal(renderer:SetShader(case.shader), case.answer, case.name) end)
renderer:FreeShader(nil)

-- Each setter, with the colour a shader using that variable then draws.
local function frame(shader, set)
	renderer:Clear({ 0, 0, 0, 1 })
	check.equal(renderer:SetShader(shader), true, "current")
	set()
	renderer:Quad({ -1, -1, 0 }, { 1, -1, 0 }, { 1, 1, 0 }, { -1, 1, 0 }, vx.Vector2(0, 0), vx.Vector2(1, 0),
		vx.Vector2(1, 1), vx.Vector2(0, 1))
	renderer:ShowFrame()
	local picture = vx.Picture()
	check.equal(renderer:CaptureFramebuffer(picture), true, "captured")
	return picture:GetPixelRGBA(4, 4)
end
local count = 0
local function program(declaration, colour)
	count = count + 1
	local shader = renderer:LoadShader("values" .. count .. ".isl", "in { " .. declaration .. " } variant {" ..
		" vertex { source %{ %out.position% = vec4(vPosition, 1.0); %} }" ..
		" pixel { source %{ %out.color% = " .. colour .. "; %} } }", false)
	check.equal(shader:IsReady() and not shader:IsFailed(), true, declaration)
	return shader
end
local tolerance = 1 / 255
check.cases({
	{ name = "float", program = { "float u;", "vec4(u, 0.0, 0.0, 1.0)" },
		set = function() renderer:SetShaderFloat("u", 0.5) end, colour = { 0.5, 0, 0, 1 } },
	{ name = "vec2", program = { "vec2 u;", "vec4(u, 0.0, 1.0)" },
		set = function() renderer:SetShaderFloat2("u", 0.25, 0.75) end, colour = { 0.25, 0.75, 0, 1 } },
	{ name = "vec3", program = { "vec3 u;", "vec4(u, 1.0)" },
		set = function() renderer:SetShaderFloat3("u", 0.25, 0.5, 1) end, colour = { 0.25, 0.5, 1, 1 } },
	{ name = "vec4", program = { "vec4 u;", "u" },
		set = function() renderer:SetShaderFloat4("u", 1, 0.5, 0.25, 1) end, colour = { 1, 0.5, 0.25, 1 } },
	{ name = "int, truncated", program = { "int u;", "vec4(float(u) / 4.0, 0.0, 0.0, 1.0)" },
		set = function() renderer:SetShaderInt("u", 2.9) end, colour = { 0.5, 0, 0, 1 } },
	{ name = "uint", program = { "uint u;", "vec4(float(u) / 4.0, 0.0, 0.0, 1.0)" },
		set = function() renderer:SetShaderUnsigned("u", 3) end, colour = { 0.75, 0, 0, 1 } },
	{ name = "mat3", program = { "mat3 u;", "vec4(u * vec3(1.0), 1.0)" },
		set = function() renderer:SetShaderMatrix3("u", vx.Matrix3(0.25, 0, 0, 0, 0.5, 0, 0, 0, 1)) end,
		colour = { 0.25, 0.5, 1, 1 } },
	{ name = "mat4", program = { "mat4 u;", "u * vec4(1.0)" },
		set = function() renderer:SetShaderMatrix4("u", vx.Matrix4.ScaleMatrix(vx.Vector3(1, 0.25, 0.5))) end,
		colour = { 1, 0.25, 0.5, 1 } },
	{ name = "an unknown name sets nothing", program = { "vec4 u;", "u + vec4(0.0, 0.0, 0.0, 1.0)" },
		set = function() renderer:SetShaderFloat4("v", 1, 1, 1, 1) end, colour = { 0, 0, 0, 1 } },
	{ name = "a nil name sets nothing", program = { "vec4 u;", "u + vec4(0.0, 0.0, 0.0, 1.0)" },
		set = function() renderer:SetShaderFloat4(nil, 1, 1, 1, 1) end, colour = { 0, 0, 0, 1 } },
	{ name = "a refused value sets nothing", program = { "uint u;", "vec4(float(u), 0.0, 0.0, 1.0)" },
		set = function() check.raises("number must not be negative", renderer.SetShaderUnsigned, renderer, "u", -1) end,
		colour = { 0, 0, 0, 1 } },
	{ name = "no texture samples black", program = { "tex2D t;", "texture(t, vec2(0.5)) + vec4(0.0, 0.0, 0.0, 1.0)" },
		set = function() renderer:SetShaderTexture("t", nil) end, colour = { 0, 0, 0, 1 } },
}, function(case)
	local got = frame(program(case.program[1], case.program[2]), case.set)
	local c = case.colour
	check.near(got, { x = c[1], y = c[2], z = c[3], w = c[4] }, case.name, tolerance)
end)

-- The forms that take several values refuse a negative one before setting any.
check.cases({
	{ name = "SetShaderUnsigned2", call = function() renderer:SetShaderUnsigned2("u", 1, -1) end,
		message = "number must not be negative" },
	{ name = "SetShaderUnsigned4", call = function() renderer:SetShaderUnsigned4("u", 1, 2, 3, -0.5) end,
		message = "number must not be negative" },
	{ name = "SetShaderInt with text", call = function() renderer:SetShaderInt("u", "one") end,
		message = "Error in vx::gpu::Renderer::SetShaderInt (arg 3), expected 'int' got 'string'" },
	{ name = "SetShaderFloat2 with one", call = function() renderer:SetShaderFloat2("u", 1) end,
		message = "Error in vx::gpu::Renderer::SetShaderFloat2 expected 4..4 args, got 3" },
	{ name = "SetShaderMatrix4 with a Matrix3", call = function() renderer:SetShaderMatrix4("u", vx.Matrix3()) end,
		message = "Error in GpuRenderer_SetShaderMatrix4 (arg 3), expected 'vx::Matrix4 *' got 'vx::Matrix3 *'" },
	{ name = "SetShaderMatrix3 with a table", call = function() renderer:SetShaderMatrix3("u", {}) end,
		message = "Error in vx::gpu::Renderer::SetShaderMatrix3 (arg 3), expected 'vx::Matrix3 const &' got 'table'" },
	{ name = "SetShaderTexture with a shader", call = function() renderer:SetShaderTexture("t", cached) end,
		message = "Error in GpuRenderer_SetShaderTexture (arg 3), expected 'vx::gpu::Texture *' got 'vx::gpu::Shader *'" },
	{ name = "SetShader with a buffer", call = function() renderer:SetShader(renderer:NewBuffer()) end,
		message = "Error in GpuRenderer_SetShader (arg 2), expected 'vx::gpu::Shader *' got 'vx::gpu::Buffer *'" },
	{ name = "NewShader with two", call = function() renderer:NewShader("a", "b") end,
		message = "Wrong arguments for overloaded function 'GpuRenderer_NewShader'\n" ..
			"  Possible C/C++ prototypes are:\n" ..
			"    vx::gpu::Renderer::NewShader(char const *)\n    vx::gpu::Renderer::NewShader()\n" },
	{ name = "LoadShader with none", call = function() renderer:LoadShader() end,
		message = "Wrong arguments for overloaded function 'GpuRenderer_LoadShader'\n" ..
			"  Possible C/C++ prototypes are:\n" ..
			"    vx::gpu::Renderer::LoadShader(char const *,bool)\n" ..
			"    vx::gpu::Renderer::LoadShader(char const *)\n" ..
			"    vx::gpu::Renderer::LoadShader(char const *,char const *,bool)\n" ..
			"    vx::gpu::Renderer::LoadShader(char const *,char const *)\n" },
	{ name = "LoadShader with a number as cache", call = function() renderer:LoadShader("a", "b", 1) end,
		message = "Error in vx::gpu::Renderer::LoadShader (arg 4), expected 'bool' got 'number'" },
	{ name = "GetShaderCacheContent on nil", call = function() renderer.GetShaderCacheContent(nil) end,
		message = "Error in vx::gpu::Renderer::GetShaderCacheContent (arg 1), expected 'vx::gpu::Renderer *' got 'nil'" },
}, function(case) check.raises_exactly(case.message, case.call) end)

-- Freeing a shader's program leaves a shader that no longer draws.
renderer:FreeShader(uncached)
check.equal(renderer:SetShader(uncached), false, "freed")
renderer:Close()
print("GpuRenderer loads shaders and sets their values by name")
