-- GpuRendererAsync from Lua, with task workers running: the front is made on a renderer, opens it
-- on its worker, and answers through futures; every wrong argument gets its error text, and
-- refused objects give false, never a crash.
local check = require("support.assertions")

local tasks = vx.GetTaskSystem()
tasks:CreateWorkers()
local renderer = vx.EglRenderer()

-- Construction: a renderer and an optional affinity (one byte, taken like a character).
local constructor_prototypes = "Wrong arguments for overloaded function 'new_GpuRendererAsync'\n" ..
	"  Possible C/C++ prototypes are:\n" ..
	"    vx::gpu::RendererAsync::RendererAsync(vx::gpu::Renderer *,vx::task_affinity)\n" ..
	"    vx::gpu::RendererAsync::RendererAsync(vx::gpu::Renderer *)\n"
check.cases({
	{ name = "no renderer", call = function() return vx.GpuRendererAsync() end, message = constructor_prototypes },
	{ name = "three arguments", call = function() return vx.GpuRendererAsync(renderer, 0, 0) end,
		message = constructor_prototypes },
	{ name = "nil renderer",
		call = function() return vx.GpuRendererAsync(nil) end,
		message = "Error in vx::gpu::RendererAsync::RendererAsync (arg 1), expected 'vx::gpu::Renderer *' got 'nil'" },
	{ name = "another class",
		call = function() return vx.GpuRendererAsync(vx.Vector3()) end,
		message = "Error in new_GpuRendererAsync (arg 1), expected 'vx::gpu::Renderer *' got 'vx::Vector3 *'" },
	{ name = "a table as affinity",
		call = function() return vx.GpuRendererAsync(renderer, {}) end,
		message = "Error in vx::gpu::RendererAsync::RendererAsync (arg 2), expected 'vx::task_affinity' got 'table'" },
}, function(case) check.raises_exactly(case.message, case.call) end)

-- Each front holds one reference to the renderer; the last one made sets the affinity of all.
for _, affinity in ipairs({ 1, "\1", "" }) do
	local other = vx.GpuRendererAsync(renderer, affinity)
	check.contains(tostring(other), "GpuRendererAsync", "made with an affinity")
	check.equal(renderer:get_refcount(), 2, "the front holds the renderer")
	other = nil
	collectgarbage()
	tasks:WaitAllTasks()
end
local front = vx.GpuRendererAsync(renderer)
check.equal(renderer:get_refcount(), 2, "the script and the front")
local fronted = front:GetRenderer()
check.contains(tostring(fronted), "GpuRenderer", "the fronted renderer")
check.equal(swig_equals(fronted, renderer), true, "the same renderer")
check.equal(renderer:get_refcount(), 3, "the value holds a reference")
fronted = nil
collectgarbage()

-- Opening on the worker: a renderer that cannot open answers false through its future.
local too_large = front:Open(100000, 100000)
check.contains(tostring(too_large), "FutureBool", "a future of the answer")
check.equal(too_large:get(), false, "a window too large")
check.equal(front:Open(32, 16):get(), true, "opens")
check.equal(front:GetNativeTextureExt(), "dds,pvr", "native texture extensions")
-- An open renderer stays on the worker that holds its context, whatever a later front asks.
local elsewhere = vx.GpuRendererAsync(renderer, "\1")
elsewhere:Clear({ 0, 0, 1 })
check.equal(elsewhere:CaptureFramebuffer(vx.Picture()):get(), true, "still drawn where the context is")
elsewhere = nil
front:Sync()

local T = vx.GpuTexture
local function blob(write, values)
	local data = vx.BinaryBlob()
	for _, v in ipairs(values) do data[write](data, v) end
	return data
end
local texture = front:NewTexture("texture")
local target = front:NewRenderTarget()
local buffer = front:NewBuffer()
local layout = vx.VertexLayout()
layout:AddAttribute(vx.VertexAttribute_Position, 3, vx.ValueFloat)
layout:End()

-- The dispatchers list their prototypes for a count no form takes.
local function prototypes(method, ...)
	local lines = { "Wrong arguments for overloaded function 'GpuRendererAsync_" .. method .. "'\n",
		"  Possible C/C++ prototypes are:\n" }
	for _, p in ipairs({ ... }) do lines[#lines + 1] = "    vx::gpu::RendererAsync::" .. method .. p .. "\n" end
	return table.concat(lines)
end
local draw_prototypes = prototypes("DrawBuffers",
	"(uint,vx::gpu::Buffer *,vx::gpu::Buffer *,vx::gpu::VertexLayout &,vx::gpu::ValueType,vx::gpu::PrimitiveType)",
	"(uint,vx::gpu::Buffer *,vx::gpu::Buffer *,vx::gpu::VertexLayout &,vx::gpu::ValueType)",
	"(uint,vx::gpu::Buffer *,vx::gpu::Buffer *,vx::gpu::VertexLayout &)")
check.cases({
	{ call = function() front:Open(64) end, message = prototypes("Open",
		"(uint,uint,char,vx::Window::Visibility,void *,bool)", "(uint,uint,char,vx::Window::Visibility,void *)",
		"(uint,uint,char,vx::Window::Visibility)", "(uint,uint,char)", "(uint,uint)") },
	{ call = function() front:NewOutputWindow(8) end, message = prototypes("NewOutputWindow",
		"(uint,uint,char,vx::Window::Visibility,void *)", "(uint,uint,char,vx::Window::Visibility)",
		"(uint,uint,char)", "(uint,uint)") },
	{ call = function() front:SetOutputWindow(nil, nil) end,
		message = prototypes("SetOutputWindow", "(vx::gpu::Window *)", "()") },
	{ call = function() front:UpdateOutputWindow(nil, nil) end,
		message = prototypes("UpdateOutputWindow", "(vx::gpu::Window *)", "()") },
	{ call = function() front:Set2DMatrices(true, true) end,
		message = prototypes("Set2DMatrices", "(bool)", "()") },
	{ call = function() front:Clear() end, message = prototypes("Clear",
		"(vx::Color,float,vx::gpu::Renderer::ClearFunction)", "(vx::Color,float)", "(vx::Color)") },
	{ call = function() front:DrawBuffers(3) end, message = draw_prototypes },
	{ call = function() front:SetRenderTarget(target, target) end,
		message = prototypes("SetRenderTarget", "(vx::gpu::RenderTarget *)", "()") },
	{ call = function() front:BlitRenderTarget(target) end, message = prototypes("BlitRenderTarget",
		"(vx::gpu::RenderTarget *,vx::gpu::RenderTarget *,vx::iRect const &,vx::iRect const &,bool,bool)",
		"(vx::gpu::RenderTarget *,vx::gpu::RenderTarget *,vx::iRect const &,vx::iRect const &,bool)",
		"(vx::gpu::RenderTarget *,vx::gpu::RenderTarget *,vx::iRect const &,vx::iRect const &)") },
	{ call = function() front:UpdateBuffer(buffer) end, message = prototypes("UpdateBuffer",
		"(vx::gpu::Buffer *,void const *,size_t,size_t)", "(vx::gpu::Buffer *,void const *,size_t)",
		"(vx::gpu::Buffer *,void const *)") },
	{ call = function() front:CreateBuffer(buffer) end, message = prototypes("CreateBuffer",
		"(vx::gpu::Buffer *,void const *,size_t,vx::gpu::Buffer::Type,vx::gpu::Buffer::Usage)",
		"(vx::gpu::Buffer *,void const *,size_t,vx::gpu::Buffer::Type)",
		"(vx::gpu::Buffer *,vx::BinaryBlob const &,vx::gpu::Buffer::Type,vx::gpu::Buffer::Usage)",
		"(vx::gpu::Buffer *,vx::BinaryBlob const &,vx::gpu::Buffer::Type)") },
	{ call = function() front:NewTexture("a", "b") end,
		message = prototypes("NewTexture", "(char const *)", "()") },
	{ call = function() front:CreateTexture(texture) end, message = prototypes("CreateTexture",
		"(vx::gpu::Texture *,int,int,vx::gpu::Texture::Format,vx::gpu::Texture::AA,vx::gpu::Texture::Usage,bool)",
		"(vx::gpu::Texture *,int,int,vx::gpu::Texture::Format,vx::gpu::Texture::AA,vx::gpu::Texture::Usage)",
		"(vx::gpu::Texture *,int,int,vx::gpu::Texture::Format,vx::gpu::Texture::AA)",
		"(vx::gpu::Texture *,int,int,vx::gpu::Texture::Format)",
		"(vx::gpu::Texture *,int,int)",
		"(vx::gpu::Texture *,vx::Picture *,vx::gpu::Texture::Usage,bool)",
		"(vx::gpu::Texture *,vx::Picture *,vx::gpu::Texture::Usage)",
		"(vx::gpu::Texture *,vx::Picture *)") },
	{ call = function() front:BlitTexture(texture, nil) end, message = prototypes("BlitTexture",
		"(vx::gpu::Texture *,vx::BinaryBlob const *,uint,uint,uint,uint)",
		"(vx::gpu::Texture *,vx::BinaryBlob const *,uint,uint,uint)",
		"(vx::gpu::Texture *,vx::BinaryBlob const *,uint,uint)") },
	{ call = function() front:BlitTextureBackground(texture, nil) end, message = prototypes("BlitTextureBackground",
		"(vx::gpu::Texture *,vx::BinaryBlob const *,uint,uint,uint,uint,int)",
		"(vx::gpu::Texture *,vx::BinaryBlob const *,uint,uint,uint,uint)",
		"(vx::gpu::Texture *,vx::BinaryBlob const *,uint,uint,uint)",
		"(vx::gpu::Texture *,vx::BinaryBlob const *,uint,uint)") },
	{ call = function() front:LoadTexture() end,
		message = prototypes("LoadTexture", "(char const *,bool)", "(char const *)") },
	{ call = function() front:LoadShader("a", "b", true) end,
		message = prototypes("LoadShader", "(char const *,bool)", "(char const *)") },
	{ call = function() front:SetShaderValue("u") end, message = prototypes("SetShaderValue",
		"(char const *,int)", "(char const *,float)", "(char const *,vx::Matrix3 const &)",
		"(char const *,vx::Matrix4 const &)") },
}, function(case) check.raises_exactly(case.message, case.call) end)

-- Counts, types, conversions and negative numbers of single forms, and the object itself.
check.cases({
	{ call = function() front:SetViewport(vx.fRect(), vx.fRect()) end,
		message = "Error in vx::gpu::RendererAsync::SetViewport expected 2..2 args, got 3" },
	{ call = function() front:Close(1) end, message = "Error in vx::gpu::RendererAsync::Close expected 1..1 args, got 2" },
	{ call = function() front:EnableBlending(1) end,
		message = "Error in vx::gpu::RendererAsync::EnableBlending (arg 2), expected 'bool' got 'number'" },
	{ call = function() front:SetViewport({ 0, 0, 1, 1 }) end,
		message = "Error in vx::gpu::RendererAsync::SetViewport (arg 2), expected 'vx::fRect const &' got 'table'" },
	{ call = function() front:SetViewport(vx.iRect()) end,
		message = "Error in GpuRendererAsync_SetViewport (arg 2), expected 'vx::Rect< float > *|vx::fRect *' got 'vx::iRect *|vx::Rect< int > *'" },
	{ call = function() front:Clear({ 1, 0 }) end,
		message = "Error in GpuRendererAsync_Clear (arg 2), expected 'vx::Color' got 'table'" },
	{ call = function() front:SetClippingPlane(nil, { 0, 0, 1 }) end,
		message = "Error in GpuRendererAsync_SetClippingPlane (arg 2), expected 'vx::Vector3 const &' got 'nil'" },
	{ call = function() front.Clear(nil, { 1, 0, 0 }) end,
		message = "Error in vx::gpu::RendererAsync::Clear (arg 1), expected 'vx::gpu::RendererAsync *' got 'nil'" },
	{ call = function() front.GetAspectRatio(nil) end,
		message = "Error in vx::gpu::RendererAsync::GetAspectRatio (arg 1), expected 'vx::gpu::RendererAsync const *' got 'nil'" },
	{ call = function() front.ShowFrame(renderer) end,
		message = "Error in GpuRendererAsync_ShowFrame (arg 1), expected 'vx::gpu::RendererAsync *' got 'vx::egl::Renderer *'" },
	{ call = function() front:ResizeTexture(texture, -1, 2) end, message = "number must not be negative" },
	{ call = function() front:DrawBuffers(-1, nil, buffer, layout) end, message = "number must not be negative" },
	{ call = function() front:DrawBuffers(0 / 0, nil, buffer, layout) end, message = "number must not be negative" },
	{ call = function() front:UpdateBuffer(buffer, nil, -1) end, message = "number must not be negative" },
	{ call = function() front:BlitTexture(texture, nil, 1, 1, -2) end, message = "number must not be negative" },
	{ call = function() front:DrawBuffers(3, nil, buffer, {}) end,
		message = "Error in vx::gpu::RendererAsync::DrawBuffers (arg 5), expected 'vx::gpu::VertexLayout &' got 'table'" },
	{ call = function() front:SetIndexSource("buffer") end,
		message = "Error in vx::gpu::RendererAsync::SetIndexSource (arg 2), expected 'vx::gpu::Buffer *' got 'string'" },
	{ call = function() front:SetShaderValue("u", nil) end,
		message = "Error in vx::gpu::RendererAsync::SetShaderValue (arg 3), expected 'vx::Matrix3 const &' got 'nil'" },
	{ call = function() front:SetShaderValue("u", "two") end,
		message = "Error in vx::gpu::RendererAsync::SetShaderValue (arg 3), expected 'int' got 'string'" },
	{ call = function() front:CreateBuffer(buffer, vx.Vector3(), 12, vx.GpuBuffer_Vertex) end,
		message = "Error in GpuRendererAsync_CreateBuffer, expected a void* at argument number 3\n" },
	{ call = function() front:UpdateBuffer(buffer, texture) end,
		message = "Error in GpuRendererAsync_UpdateBuffer, expected a void* at argument number 3\n" },
	{ call = function() front:SetRenderTargetColorTexture(target, { texture }, 1) end,
		message = "Error in vx::gpu::RendererAsync::SetRenderTargetColorTexture expected 3..3 args, got 4" },
	{ call = function() front:GetTextureCacheContent() end, message = "attempt to call method 'GetTextureCacheContent'" },
}, function(case) check.raises(case.message, case.call) end)

-- Getters answer the state left by every call queued before them.
local view = vx.Matrix4.ScaleMatrix(vx.Vector3(2, 3, 4))
front:SetViewMatrix(view)
local got_view = front:GetViewMatrix()
check.contains(tostring(got_view), "FutureMatrix4", "a future of the matrix")
check.equal(got_view:get() == view, true, "the matrix set")
local projection = front:GetProjectionMatrix()
check.contains(tostring(projection), "FutureMatrix44", "a future of the projection")
check.contains(tostring(projection:get()), "Matrix44", "its value")
front:SetViewport(vx.fRect(0, 0, 64, 32))
local aspect = front:GetAspectRatio():get()
check.equal({ aspect.x, aspect.y }, { 2, 1 }, "aspect ratio of the viewport")
local viewport = front:GetViewport():get()
check.equal({ viewport.sx, viewport.sy, viewport.ex, viewport.ey }, { 0, 0, 64, 32 }, "viewport")
front:SetClippingRect(vx.fRect(1, 2, 3, 4))
check.equal(front:GetClippingRect():get().ex, 3, "clipping rectangle")
front:ClearClippingRect()
front:SetClippingPlane({ 0, 0, 0 }, vx.Vector3(0, 0, 1))
front:ClearClippingPlane()
check.equal(front:GetClippingRect():get().ex, -1, "no clipping rectangle")

-- Futures of false for what is refused before it is queued; true for what is done.
local picture = vx.Picture()
check.cases({
	{ name = "a texture of a size", call = function() return front:CreateTexture(texture, 4, 4) end, answer = true },
	{ name = "no texture", call = function() return front:CreateTexture(nil, 4, 4) end, answer = false },
	{ name = "no picture", call = function() return front:CreateTexture(texture, nil) end, answer = false },
	{ name = "capture into no picture", call = function() return front:CaptureTexture(texture, nil) end,
		answer = false },
	{ name = "capture of no texture", call = function() return front:CaptureTexture(nil, picture) end,
		answer = false },
	{ name = "a target", call = function() return front:CreateRenderTarget(target) end, answer = true },
	{ name = "no target", call = function() return front:CreateRenderTarget(nil) end, answer = false },
	{ name = "a buffer from a blob", call = function()
		return front:CreateBuffer(buffer, blob("WriteFloat", { 0, 0, 0 }), vx.GpuBuffer_Vertex) end, answer = true },
	{ name = "a buffer from its bytes", call = function()
		return front:CreateBuffer(buffer, blob("WriteFloat", { 1, 2, 3 }), 12, vx.GpuBuffer_Vertex,
			vx.GpuBuffer_Dynamic) end, answer = true },
	{ name = "more bytes than the blob holds", call = function()
		return front:CreateBuffer(buffer, blob("WriteFloat", { 1 }), 8, vx.GpuBuffer_Vertex, vx.GpuBuffer_Static) end,
		answer = false },
	-- With four arguments a blob selects the blob form, whose type is then the number given.
	{ name = "a blob with four arguments is the blob form", call = function()
		return front:CreateBuffer(buffer, blob("WriteFloat", { 1 }), vx.GpuBuffer_Vertex, vx.GpuBuffer_Static) end,
		answer = true },
	{ name = "no data makes storage of that size", call = function()
		return front:CreateBuffer(buffer, nil, 8, vx.GpuBuffer_Vertex) end, answer = true },
	{ name = "an update of no data with a size", call = function() return front:UpdateBuffer(buffer, nil, 0, 4) end,
		answer = false },
	{ name = "an update of no bytes", call = function() return front:UpdateBuffer(buffer, nil) end, answer = true },
	{ name = "an update from a blob", call = function()
		return front:UpdateBuffer(buffer, blob("WriteFloat", { 5 }), 4, 4) end, answer = true },
	{ name = "an update past the blob", call = function()
		return front:UpdateBuffer(buffer, blob("WriteFloat", { 5 }), 0, 8) end, answer = false },
}, function(case)
	local future = case.call()
	check.contains(tostring(future), "FutureBool", case.name)
	check.equal(future:get(), case.answer, case.name)
end)
local size = front:GetBufferSize(buffer)
check.contains(tostring(size), "FutureSize", "a future of the size")
check.equal(size:get(), 8, "the buffer's size")
check.equal(front:GetBufferSize(nil):get(), 0, "no buffer has no size")

-- Mapping hands out an opaque value, which no raw data parameter reads.
local mapped = front:MapBuffer(buffer)
check.contains(tostring(mapped), "FutureVoidPointer", "a future of the storage")
local storage = mapped:get()
check.equal(type(storage), "userdata", "the storage")
front:UnmapBuffer(buffer)
check.raises("expected a void* at argument number 3", function() front:UpdateBuffer(buffer, storage, 0, 4) end)
check.equal(front:MapBuffer(nil):get(), nil, "no buffer maps nothing")

-- Shaders: the current one comes back through its own future class; values go by name.
local shader = front:LoadShader("@core/missing.isl")
check.equal(shader, nil, "no such file")
local made = front:GetShader()
check.contains(tostring(made), "FutureGpuShader", "a future of the shader")
check.equal(made:get(), nil, "no shader is current")
-- The answer holds the shader: it outlives the script's value and a purge of the cache.
check.equal(vx.GetFilesystem():Mount(vx.StdFileDriver(), "@here/"), true, "the test folder")
local loaded = front:LoadShader("@here/same_pixels.isl", false)
tasks:WaitAllTasks()
check.equal(front:SetShader(loaded):get(), true, "a loaded shader is current")
local current = front:GetShader()
front:SetShader(nil)
loaded = nil
collectgarbage()
front:PurgeCache()
tasks:WaitAllTasks()
check.equal(current:get():GetName(), "@here/same_pixels.isl", "the shader that was current")
current = nil
collectgarbage()
-- A freed shader stops being the current one.
loaded = front:LoadShader("@here/same_pixels.isl")
tasks:WaitAllTasks()
check.equal(front:SetShader(loaded):get(), true, "current again")
front:FreeShader(loaded)
check.equal(front:GetShader():get(), nil, "freed, it is current no more")
loaded = nil
front:SetShaderValue("u", 2.9)
front:SetShaderValue("u", vx.Matrix3())
front:SetShaderValue("u", vx.Matrix4())
front:SetShaderTexture("u", texture)
front:SetShaderTexture("u", nil)
front:FreeShader(nil)

-- Render target pixels arrive in the picture once the call has run.
local colour = front:NewTexture("colour")
check.equal(front:CreateTexture(colour, 4, 4, T.RGBA8, T.NoAA, T.IsRenderTarget + T.IsShaderResource, false):get(),
	true, "a colour texture")
front:SetRenderTargetColorTexture(target, colour)
front:SetRenderTarget(target)
check.equal(front:CheckRenderTarget():get(), true, "complete")
front:SetViewport(vx.fRect(0, 0, 4, 4))
front:Clear({ 1, 0, 0, 1 })
front:SetRenderTarget()
front:ReadRenderTargetColorPixels(target, picture, vx.iRect(0, 0, 2, 1))
front:ReadRenderTargetColorPixels(nil, picture, vx.iRect(0, 0, 2, 1))
front:ReadRenderTargetColorPixels(target, nil, vx.iRect(0, 0, 2, 1))
front:Sync()
check.equal(front:CheckRenderTarget():get(), true, "the window's frame buffer")
check.equal({ picture:GetWidth(), picture:GetHeight() }, { 2, 1 }, "the rectangle's size")
check.near(picture:GetPixelRGBA(1, 0), { x = 1, y = 0, z = 0, w = 1 }, "red read back", 0.5 / 255)

-- Textures: blits, background uploads and the rest of their work, refused quietly without data.
front:BlitTexture(colour, blob("WriteUnsignedInt", { 0xFF00FF00 }), 1, 1, 3, 3)
front:BlitTexture(nil, blob("WriteUnsignedInt", { 0 }), 1, 1)
front:BlitTexture(colour, nil, 1, 1)
front:BlitTextureBackground(colour, blob("WriteUnsignedInt", { 0xFF0000FF }), 1, 1, 0, 0,
	vx.GpuRenderer_BlitTextureBackgroundNoDataCopy)
front:BlitTextureBackground(nil, nil, 1, 1)
front:GenerateTextureMipmap(nil)
front:ConfigureTextureAsShadowMap(nil)
front:ResizeTexture(nil, 2, 2)
front:FreeTexture(nil)
front:RefreshCacheEntry("nothing cached")
check.equal(type(front:PurgeCache():get()), "number", "entries dropped")
check.equal(front:LoadTexture("@core/missing.png", false), nil, "no such texture")
check.equal(front:CaptureTexture(colour, picture):get(), true, "captured")

-- Output windows: the getters wait for the worker.
local window = front:GetDefaultOutputWindow()
check.contains(tostring(window), "GpuWindow", "the default window")
check.equal(swig_equals(front:GetCurrentOutputWindow(), window), true, "current")
check.equal(swig_equals(front:GetOutputWindow(window:GetHandle()), window), true, "found by its handle")
front:SetOutputWindow()
front:UpdateOutputWindow(window)

-- Drawing and frames.
front:SetIndexSource(nil)
front:SetVertexSource(buffer, layout)
front:DrawBuffers(3, nil, buffer, layout)
front:DrawBuffers(3, nil, buffer, layout, vx.ValueUInt)
front:DrawFrame()
front:ShowFrame()
check.equal(front:CaptureFramebuffer(nil):get(), false, "no picture")
check.equal(front:CaptureFramebuffer(picture):get(), true, "the frame")

check.equal(front:Close():get(), nil, "closed")
front = nil
collectgarbage()
tasks:DeleteWorkers()
print("GpuRendererAsync queues, answers and refuses as it should")
