-- Textures from Lua on the offscreen driver: made from sizes and pictures, filled from pictures
-- and blobs (at once and in the background), read back into pictures with exact bytes, loaded
-- through the texture cache, and the errors of wrong arguments.
local check = require("support.assertions")

check.equal(vx.GetFilesystem():Mount(vx.StdFileDriver(), "@here/"), true, "the test folder")
local renderer = vx.EglRenderer()
check.equal(renderer:Open(16, 16), true, "opens on the offscreen driver")
local T = vx.GpuTexture

-- A 4 by 2 RGBA8 picture whose every byte differs.
local function patterned(width, height, first)
	local picture = vx.Picture(width, height, vx.Picture_RGBA8)
	local n = first or 0
	for y = 0, height - 1 do
		for x = 0, width - 1 do
			picture:PutPixelRGBA(x, y, n / 255, (n + 1) / 255, (n + 2) / 255, (n + 3) / 255)
			n = n + 4
		end
	end
	return picture
end
local function captured(texture)
	local picture = vx.Picture()
	check.equal(renderer:CaptureTexture(texture, picture), true, "captured")
	return picture
end
local function blob_of(bytes)
	local blob = vx.BinaryBlob()
	for _, b in ipairs(bytes) do blob:WriteUnsignedByte(b) end
	return blob
end
local function filled(count, byte)
	local list = {}
	for i = 1, count do list[i] = byte end
	return list
end

check.equal(renderer:GetNativeTextureExt(), "dds,pvr", "native texture files")
check.equal(renderer:GetTextureCacheContent(), {}, "the cache is empty at first")

-- The forms of NewTexture, told apart by count and by the third argument.
local source = patterned(4, 2)
check.cases({
	{ name = "no arguments", make = function() return renderer:NewTexture() end, texture_name = "", size = { 0, 0 } },
	{ name = "a name", make = function() return renderer:NewTexture("named") end, texture_name = "named", size = { 0, 0 } },
	{ name = "a size", make = function() return renderer:NewTexture("sized", 64, 64) end, texture_name = "sized",
		size = { 64, 64 } },
	{ name = "a size and format", make = function() return renderer:NewTexture("r8", 8, 4, T.R8) end,
		texture_name = "r8", size = { 8, 4 } },
	{ name = "every size argument",
		make = function() return renderer:NewTexture("all", 8, 4, T.RGBA8, T.NoAA, T.UsageDefault, false) end,
		texture_name = "all", size = { 8, 4 } },
	{ name = "a picture", make = function() return renderer:NewTexture("picture", source) end,
		texture_name = "picture", size = { 4, 2 } },
	{ name = "a picture and usage", make = function() return renderer:NewTexture("usage", source, T.UsageDefault) end,
		texture_name = "usage", size = { 4, 2 } },
	{ name = "a picture, usage and mipmaps", make = function() return renderer:NewTexture("mips", source, 2, true) end,
		texture_name = "mips", size = { 4, 2 } },
	{ name = "no picture", make = function() return renderer:NewTexture("none", nil, 2) end, texture_name = "none",
		size = { 0, 0 } },
}, function(case)
	local texture = case.make()
	check.contains(tostring(texture), "GpuTexture", case.name)
	check.equal(texture:get_refcount(), 1, case.name .. ": the script holds the one reference")
	check.equal(texture:GetName(), case.texture_name, case.name .. ": name")
	check.equal({ texture:GetWidth(), texture:GetHeight() }, case.size, case.name .. ": size")
end)

-- A texture made from a picture reads back the picture's bytes.
check.equal(captured(renderer:NewTexture("copy", source)):GetData(), source:GetData(), "picture bytes kept")

-- CreateTexture, both forms.
local texture = renderer:NewTexture()
check.cases({
	{ name = "a size", create = function() return renderer:CreateTexture(texture, 16, 8) end, answer = true,
		size = { 16, 8 } },
	{ name = "a picture", create = function() return renderer:CreateTexture(texture, source) end, answer = true,
		size = { 4, 2 } },
	{ name = "a picture without mipmaps", create = function() return renderer:CreateTexture(texture, source, 2, false) end,
		answer = true, size = { 4, 2 } },
	{ name = "every size argument",
		create = function() return renderer:CreateTexture(texture, 8, 8, T.RGBA8, T.NoAA, T.UsageDefault, true) end,
		answer = true, size = { 8, 8 } },
	{ name = "no texture", create = function() return renderer:CreateTexture(nil, 4, 4) end, answer = false,
		size = { 8, 8 } },
	{ name = "an invalid format", create = function() return renderer:CreateTexture(texture, 8, 8, T.InvalidFormat) end,
		answer = false, size = { 8, 8 } },
	{ name = "no picture", create = function() return renderer:CreateTexture(texture, nil) end, answer = false,
		size = { 8, 8 } },
}, function(case)
	check.equal(case.create(), case.answer, case.name)
	check.equal({ texture:GetWidth(), texture:GetHeight() }, case.size, case.name .. ": size")
end)

-- Blits: the picture and blob forms, at once and in the background, with exact bytes. Each case
-- starts from an 8 by 4 texture of zeros.
local zeros = vx.Picture(8, 4, vx.Picture_RGBA8)
zeros:ClearRGBA(0, 0, 0, 0)
local small = patterned(2, 2, 100)
local small_bytes = small:GetData()
-- The bytes of the 8 by 4 texture with a 2 by 2 block at x, y.
local function with_block(x, y)
	local bytes = filled(8 * 4 * 4, 0)
	for row = 0, 1 do
		for column = 0, 1 do
			for c = 1, 4 do
				bytes[((y + row) * 8 + x + column) * 4 + c] = small_bytes[(row * 2 + column) * 4 + c]
			end
		end
	end
	return bytes
end
local function background_done(target)
	-- The upload ends on the renderer's worker, which marks the texture ready.
	repeat until target:IsReady()
end
local untouched = filled(8 * 4 * 4, 0)
check.cases({
	{ name = "picture at the corner", blit = function(t) renderer:BlitTexture(t, small) end, bytes = with_block(0, 0) },
	{ name = "picture at x", blit = function(t) renderer:BlitTexture(t, small, 3) end, bytes = with_block(3, 0) },
	{ name = "picture at x, y", blit = function(t) renderer:BlitTexture(t, small, 6, 2) end, bytes = with_block(6, 2) },
	{ name = "blob", blit = function(t) renderer:BlitTexture(t, blob_of(small_bytes), 2, 2) end, bytes = with_block(0, 0) },
	{ name = "blob at x, y", blit = function(t) renderer:BlitTexture(t, blob_of(small_bytes), 2, 2, 1, 1) end,
		bytes = with_block(1, 1) },
	{ name = "a blob too short", blit = function(t) renderer:BlitTexture(t, blob_of(filled(15, 9)), 2, 2) end,
		bytes = untouched },
	{ name = "a blob for a wider region", blit = function(t) renderer:BlitTexture(t, blob_of(small_bytes), 4, 2) end,
		bytes = untouched },
	{ name = "past the right edge", blit = function(t) renderer:BlitTexture(t, small, 7, 0) end, bytes = untouched },
	{ name = "past the bottom edge", blit = function(t) renderer:BlitTexture(t, small, 0, 3) end, bytes = untouched },
	{ name = "a height past 32 bits", blit = function(t) renderer:BlitTexture(t, blob_of(small_bytes), 1, 2 ^ 32 + 1) end,
		bytes = untouched },
	{ name = "a huge region", blit = function(t) renderer:BlitTexture(t, blob_of(small_bytes), 2 ^ 31, 2 ^ 31) end,
		bytes = untouched },
	{ name = "no texture", blit = function() renderer:BlitTexture(nil, small) end, bytes = untouched },
	{ name = "background picture", blit = function(t)
		renderer:BlitTextureBackground(t, small, 2, 1)
		background_done(t)
	end, bytes = with_block(2, 1) },
	{ name = "background picture, not copied", blit = function(t)
		local picture = patterned(2, 2, 100)
		renderer:BlitTextureBackground(t, picture, 4, 2, vx.GpuRenderer_BlitTextureBackgroundNoDataCopy)
		-- The bytes were copied all the same: changing the picture at once changes nothing.
		picture:ClearRGBA(1, 1, 1, 1)
		background_done(t)
	end, bytes = with_block(4, 2) },
	{ name = "background blob", blit = function(t)
		renderer:BlitTextureBackground(t, blob_of(small_bytes), 2, 2, 5)
		background_done(t)
	end, bytes = with_block(5, 0) },
	{ name = "background blob, every argument", blit = function(t)
		local blob = blob_of(small_bytes)
		renderer:BlitTextureBackground(t, blob, 2, 2, 6, 2, vx.GpuRenderer.BlitTextureBackgroundNoDataCopy)
		blob:SetCursor(0)
		for _ = 1, 16 do blob:WriteUnsignedByte(255) end
		background_done(t)
	end, bytes = with_block(6, 2) },
	{ name = "background blob too short",
		blit = function(t) renderer:BlitTextureBackground(t, blob_of(filled(15, 9)), 2, 2) end, bytes = untouched },
}, function(case)
	local target = renderer:NewTexture("blit", zeros, T.UsageDefault, false)
	case.blit(target)
	check.equal(captured(target):GetData(), case.bytes, case.name)
end)

-- Resizing, mipmaps, shadow maps and freeing; nil is no texture.
local resized = renderer:NewTexture("resized", 4, 4)
renderer:ResizeTexture(resized, 6, 3)
check.equal({ resized:GetWidth(), resized:GetHeight() }, { 6, 3 }, "resized")
renderer:ResizeTexture(resized, 2 ^ 20, 3)
check.equal({ resized:GetWidth(), resized:GetHeight() }, { 6, 3 }, "a width past GL's limit is refused")
renderer:GenerateTextureMipmap(resized)
renderer:ConfigureTextureAsShadowMap(renderer:NewTexture("shadow", 4, 4, T.Depth))
renderer:FreeTexture(resized)
check.equal(renderer:CaptureTexture(resized, vx.Picture()), false, "a freed texture has nothing to capture")
for _, call in ipairs({ "FreeTexture", "GenerateTextureMipmap", "ConfigureTextureAsShadowMap" }) do
	renderer[call](renderer, nil)
end
renderer:ResizeTexture(nil, 4, 4)
check.equal(renderer:CaptureTexture(nil, vx.Picture()), false, "no texture, nothing captured")
check.equal(renderer:CaptureTexture(texture, nil), false, "no picture, nothing captured")

-- Loading through the cache.
check.equal(renderer:LoadTexture("@here/missing.png"), nil, "a missing file")
local loaded = renderer:LoadTexture("@here/flat.isl")
check.contains(tostring(loaded), "GpuTexture", "a file gives a texture")
check.equal(swig_equals(renderer:LoadTexture("@here/flat.isl", true), loaded), true, "the cached one again")
check.equal(swig_equals(renderer:LoadTexture("@here/flat.isl", false), loaded), false, "an uncached one")
local content = renderer:GetTextureCacheContent()
check.equal(#content, 1, "one cached texture")
check.equal(swig_equals(content[1], loaded), true, "the cached texture")
check.equal(renderer:PurgeCache(), 0, "a texture the script holds stays cached")

-- Wrong arguments.
check.cases({
	{ name = "BlitTexture with a texture only", call = function() renderer:BlitTexture(texture) end,
		message = "Wrong arguments for overloaded function 'GpuRenderer_BlitTexture'\n" ..
			"  Possible C/C++ prototypes are:\n" ..
			"    vx::gpu::Renderer::BlitTexture(vx::gpu::Texture *,vx::Picture const &,uint,uint)\n" ..
			"    vx::gpu::Renderer::BlitTexture(vx::gpu::Texture *,vx::Picture const &,uint)\n" ..
			"    vx::gpu::Renderer::BlitTexture(vx::gpu::Texture *,vx::Picture const &)\n" ..
			"    vx::gpu::Renderer::BlitTexture(vx::gpu::Texture *,vx::BinaryBlob const &,uint,uint,uint,uint)\n" ..
			"    vx::gpu::Renderer::BlitTexture(vx::gpu::Texture *,vx::BinaryBlob const &,uint,uint,uint)\n" ..
			"    vx::gpu::Renderer::BlitTexture(vx::gpu::Texture *,vx::BinaryBlob const &,uint,uint)\n" },
	{ name = "NewTexture with eight", call = function() renderer:NewTexture("a", 1, 1, 0, 0, 2, true, 1) end,
		message = "Wrong arguments for overloaded function 'GpuRenderer_NewTexture'\n" ..
			"  Possible C/C++ prototypes are:\n" ..
			"    vx::gpu::Renderer::NewTexture(char const *)\n" ..
			"    vx::gpu::Renderer::NewTexture()\n" ..
			"    vx::gpu::Renderer::NewTexture(char const *,int,int,vx::gpu::Texture::Format,vx::gpu::Texture::AA,vx::gpu::Texture::Usage,bool)\n" ..
			"    vx::gpu::Renderer::NewTexture(char const *,int,int,vx::gpu::Texture::Format,vx::gpu::Texture::AA,vx::gpu::Texture::Usage)\n" ..
			"    vx::gpu::Renderer::NewTexture(char const *,int,int,vx::gpu::Texture::Format,vx::gpu::Texture::AA)\n" ..
			"    vx::gpu::Renderer::NewTexture(char const *,int,int,vx::gpu::Texture::Format)\n" ..
			"    vx::gpu::Renderer::NewTexture(char const *,int,int)\n" ..
			"    vx::gpu::Renderer::NewTexture(char const *,vx::Picture const *,vx::gpu::Texture::Usage,bool)\n" ..
			"    vx::gpu::Renderer::NewTexture(char const *,vx::Picture const *,vx::gpu::Texture::Usage)\n" ..
			"    vx::gpu::Renderer::NewTexture(char const *,vx::Picture const *)\n" },
	{ name = "CreateTexture with a texture only", call = function() renderer:CreateTexture(texture) end,
		message = "Wrong arguments for overloaded function 'GpuRenderer_CreateTexture'\n" ..
			"  Possible C/C++ prototypes are:\n" ..
			"    vx::gpu::Renderer::CreateTexture(vx::gpu::Texture *,int,int,vx::gpu::Texture::Format,vx::gpu::Texture::AA,vx::gpu::Texture::Usage,bool)\n" ..
			"    vx::gpu::Renderer::CreateTexture(vx::gpu::Texture *,int,int,vx::gpu::Texture::Format,vx::gpu::Texture::AA,vx::gpu::Texture::Usage)\n" ..
			"    vx::gpu::Renderer::CreateTexture(vx::gpu::Texture *,int,int,vx::gpu::Texture::Format,vx::gpu::Texture::AA)\n" ..
			"    vx::gpu::Renderer::CreateTexture(vx::gpu::Texture *,int,int,vx::gpu::Texture::Format)\n" ..
			"    vx::gpu::Renderer::CreateTexture(vx::gpu::Texture *,int,int)\n" ..
			"    vx::gpu::Renderer::CreateTexture(vx::gpu::Texture *,vx::Picture *,vx::gpu::Texture::Usage,bool)\n" ..
			"    vx::gpu::Renderer::CreateTexture(vx::gpu::Texture *,vx::Picture *,vx::gpu::Texture::Usage)\n" ..
			"    vx::gpu::Renderer::CreateTexture(vx::gpu::Texture *,vx::Picture *)\n" },
	{ name = "LoadTexture with nothing", call = function() renderer:LoadTexture() end,
		message = "Wrong arguments for overloaded function 'GpuRenderer_LoadTexture'\n" ..
			"  Possible C/C++ prototypes are:\n" ..
			"    vx::gpu::Renderer::LoadTexture(char const *,bool)\n" ..
			"    vx::gpu::Renderer::LoadTexture(char const *)\n" },
	{ name = "mipmaps as a number", call = function() renderer:CreateTexture(texture, 16, 16, 0, 0, 2, 1) end,
		message = "Error in vx::gpu::Renderer::CreateTexture (arg 8), expected 'bool' got 'number'" },
	{ name = "a negative width", call = function() renderer:ResizeTexture(texture, -1, 4) end,
		message = "number must not be negative" },
	{ name = "a negative x", call = function() renderer:BlitTexture(texture, small, -1) end,
		message = "number must not be negative" },
	{ name = "ResizeTexture with two", call = function() renderer:ResizeTexture(texture, 4) end,
		message = "Error in vx::gpu::Renderer::ResizeTexture expected 4..4 args, got 3" },
	{ name = "a nil picture to blit", call = function() renderer:BlitTexture(texture, nil) end,
		message = "Error in vx::gpu::Renderer::BlitTexture (arg 3), expected 'vx::Picture const &' got 'nil'" },
	{ name = "text as a texture", call = function() renderer:GenerateTextureMipmap("texture") end,
		message = "Error in vx::gpu::Renderer::GenerateTextureMipmap (arg 2), expected 'vx::gpu::Texture *' got 'string'" },
	{ name = "a buffer as a texture", call = function() renderer:FreeTexture(renderer:NewBuffer()) end,
		message = "Error in GpuRenderer_FreeTexture (arg 2), expected 'vx::gpu::Texture *' got 'vx::gpu::Buffer *'" },
	{ name = "a number as a path", call = function() renderer:LoadTexture({}) end,
		message = "Error in vx::gpu::Renderer::LoadTexture (arg 2), expected 'char const *' got 'table'" },
	{ name = "nil renderer", call = function() renderer.PurgeCache(nil) end,
		message = "Error in vx::gpu::Renderer::PurgeCache (arg 1), expected 'vx::gpu::Renderer *' got 'nil'" },
	{ name = "nil renderer for a const method", call = function() renderer.GetNativeTextureExt(nil) end,
		message = "Error in vx::gpu::Renderer::GetNativeTextureExt (arg 1), expected 'vx::gpu::Renderer const *' got 'nil'" },
}, function(case) check.raises_exactly(case.message, case.call) end)

renderer:Close()
print("Textures: made, filled, read back, loaded and cached")
