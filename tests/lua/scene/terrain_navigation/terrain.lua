-- The Terrain class from a script: made by its constructor or the component factory, its defaults,
-- getters that answer copies, the engine's clamps (numbers past 32 bits included), a terrain set
-- up from a saved heightmap in a scene, whose setters wait for the commit, and argument errors.
-- Files in the scratch folder mounted as "@scratch/".
local check = require("support.assertions")

vx.MountFileDriver(vx.StdFileDriver(sys.cwd, true), "@scratch/")

local function xyz(v) return { v.x, v.y, v.z } end

local terrain = vx.Terrain()
check.equal(swig_type(terrain), "vx::core::Terrain *")
check.equal(terrain:GetAspect(), "Terrain", "a Component")
check.equal(terrain:get_refcount(), 1, "one reference, the box's")
local factory = vx.GetComponentFactory()
check.cases({
	{ "vx::core::Terrain", "vx::core::Terrain *" },
	{ "vx::core::Decorator", "vx::core::Decorator *" },
	{ "vx::core::Navigation", "vx::core::Navigation *" },
}, function(case)
	local made = factory:Make(case[1])
	check.equal(swig_type(made), case[2], "pushed as its own class")
	check.equal(made:get_refcount(), 1)
end)

-- Defaults.
check.equal(terrain:GetHeightmap(), "")
local resolution = terrain:GetHeightmapResolution()
check.equal(swig_type(resolution), "vx::iVector2 *|vx::tVector2< int > *")
check.equal({ resolution.x, resolution.y }, { 1024, 1024 })
check.equal(terrain:GetHeightmapBpp(), 16)
check.equal(xyz(terrain:GetSize()), { 1024, 128, 1024 })
check.equal(terrain:GetSurfaceShader(), "")
check.equal(terrain:GetPatchSubdivisionThreshold(), 16)
check.equal(terrain:GetMaxRecursion(), 24)
check.equal(terrain:GetMinPrecision(), 1)
check.equal(terrain:GetWireframe(), false)

-- Getters answer copies: changing one changes nothing until it is set.
local size = terrain:GetSize()
size.y = 64
check.equal(terrain:GetSize().y, 128, "the copy is the script's own")
terrain:SetSize(size)
check.equal(xyz(terrain:GetSize()), { 1024, 64, 1024 })
resolution.x = 11
check.equal(terrain:GetHeightmapResolution().x, 1024)
size, resolution = nil, nil
collectgarbage()

-- Outside a scene every setter applies at once, clamped by the engine.
check.cases({
	{ name = "recursion 40", set = "SetMaxRecursion", get = "GetMaxRecursion", value = 40, read = 32 },
	{ name = "recursion -5", set = "SetMaxRecursion", get = "GetMaxRecursion", value = -5, read = 0 },
	{ name = "recursion past 32 bits", set = "SetMaxRecursion", get = "GetMaxRecursion", value = 2 ^ 40, read = 32 },
	{ name = "recursion 12.9", set = "SetMaxRecursion", get = "GetMaxRecursion", value = 12.9, read = 12 },
	{ name = "threshold 0", set = "SetPatchSubdivisionThreshold", get = "GetPatchSubdivisionThreshold", value = 0, read = 1 },
	{ name = "threshold below 32 bits", set = "SetPatchSubdivisionThreshold", get = "GetPatchSubdivisionThreshold",
		value = -2 ^ 40, read = 1 },
	{ name = "threshold 8", set = "SetPatchSubdivisionThreshold", get = "GetPatchSubdivisionThreshold", value = 8, read = 8 },
	{ name = "precision 0", set = "SetMinPrecision", get = "GetMinPrecision", value = 0, read = 0.01 },
	{ name = "precision NaN", set = "SetMinPrecision", get = "GetMinPrecision", value = 0 / 0, read = 0.01 },
	{ name = "precision 2", set = "SetMinPrecision", get = "GetMinPrecision", value = 2, read = 2 },
	{ name = "bpp 8", set = "SetHeightmapBpp", get = "GetHeightmapBpp", value = 8, read = 8 },
	{ name = "bpp past 32 bits saturates", set = "SetHeightmapBpp", get = "GetHeightmapBpp", value = 2 ^ 40, read = 4294967295 },
	{ name = "wireframe", set = "SetWireframe", get = "GetWireframe", value = true, read = true },
	{ name = "a shader", set = "SetSurfaceShader", get = "GetSurfaceShader", value = "ground.isl", read = "ground.isl" },
}, function(case)
	local t = vx.Terrain()
	t[case.set](t, case.value)
	local read = t[case.get](t)
	if type(read) == "number" then
		check.near(read, case.read, case.get, 1e-6)
	else
		check.equal(read, case.read, case.get)
	end
end)

-- A terrain set up from a saved heightmap in a scene: its setters wait for the scene's commit.
local ramp = vx.Picture(4, 2, vx.Picture.Gray8)
for y = 0, 1 do
	for x = 0, 3 do
		local v = (10 + 30 * x) / 255
		ramp:PutPixelRGBA(x, y, v, v, v, 1)
	end
end
check.equal(vx.SaveHeightmap(ramp, "@scratch/ramp.raw"), true)
local scene = vx.Scene()
scene:SetupCoreSystemsAndComponents(nil)
local node = vx.Node("ground")
node:AddComponent(vx.Transform())
local ground = vx.Terrain()
node:AddComponent(ground)
scene:AddNode(node)
scene:UpdateAndCommitWaitAll()
check.equal(node:GetComponent("Terrain"), ground)
ground:SetHeightmap("@scratch/ramp.raw")
ground:SetHeightmapResolution(vx.iVector2(4, 2))
ground:SetHeightmapBpp(8)
ground:SetSize(vx.Vector3(40, 20, 20))
ground:SetSurfaceShader("@core/shaders/terrain.isl")
ground:SetMaxRecursion(40)
check.cases({
	{ "GetHeightmap", "" }, { "GetHeightmapBpp", 16 }, { "GetSurfaceShader", "" }, { "GetMaxRecursion", 24 },
}, function(case) check.equal(ground[case[1]](ground), case[2], case[1] .. " before the commit") end)
check.equal(xyz(ground:GetSize()), { 1024, 128, 1024 }, "the size before the commit")
scene:UpdateAndCommitWaitAll()
check.equal(ground:GetHeightmap(), "@scratch/ramp.raw")
check.equal({ ground:GetHeightmapResolution().x, ground:GetHeightmapResolution().y }, { 4, 2 })
check.equal(ground:GetHeightmapBpp(), 8)
check.equal(xyz(ground:GetSize()), { 40, 20, 20 })
check.equal(ground:GetSurfaceShader(), "@core/shaders/terrain.isl")
check.equal(ground:GetMaxRecursion(), 32, "clamped when applied")
check.equal(ground:GetState(), vx.Ready, "rebuilt without a renderer")

-- A queued setter holds one reference on the terrain until it runs.
local references = ground:get_refcount()
ground:SetMinPrecision(3)
check.equal(ground:get_refcount(), references + 1, "one queued call")
check.equal(ground:GetMinPrecision(), 1)
scene:UpdateAndCommitWaitAll()
check.equal(ground:GetMinPrecision(), 3)
check.equal(ground:get_refcount(), references, "the call let its reference go")

-- Argument errors.
local function count(name, min, max, got)
	return "Error in " .. name .. " expected " .. min .. ".." .. max .. " args, got " .. got
end
check.cases({
	{ name = "made with an argument", call = function() vx.Terrain(1) end,
		message = count("vx::core::Terrain::Terrain", 0, 0, 1) },
	{ name = "a getter with a value", call = function() terrain:GetSize(1) end,
		message = count("vx::core::Terrain::GetSize", 1, 1, 2) },
	{ name = "a setter without one", call = function() terrain:SetSize() end,
		message = count("vx::core::Terrain::SetSize", 2, 2, 1) },
	{ name = "a number for the size", call = function() terrain:SetSize(1) end,
		message = "Error in vx::core::Terrain::SetSize (arg 2), expected 'vx::Vector3 const &' got 'number'" },
	{ name = "a Vector2 for the resolution", call = function() terrain:SetHeightmapResolution(vx.Vector2(1, 2)) end,
		message = "Error in Terrain_SetHeightmapResolution (arg 2), expected 'vx::iVector2 *|vx::tVector2< int > *' got 'vx::Vector2 *|vx::tVector2< float > *'" },
	{ name = "a negative bpp", call = function() terrain:SetHeightmapBpp(-1) end,
		message = "number must not be negative" },
	{ name = "a number for the flag", call = function() terrain:SetWireframe(1) end,
		message = "Error in vx::core::Terrain::SetWireframe (arg 2), expected 'bool' got 'number'" },
	{ name = "nil for the heightmap", call = function() terrain:SetHeightmap(nil) end,
		message = "Error in vx::core::Terrain::SetHeightmap (arg 2), expected 'vx::string const &' got 'nil'" },
	{ name = "nil as the terrain", call = function() terrain.GetMaxRecursion(nil) end,
		message = "Error in vx::core::Terrain::GetMaxRecursion (arg 1), expected 'vx::core::Terrain const *' got 'nil'" },
	{ name = "a decorator as the terrain", call = function() terrain.SetMaxRecursion(vx.Decorator(), 1) end,
		message = "Error in Terrain_SetMaxRecursion (arg 1), expected 'vx::core::Terrain *' got 'vx::core::Decorator *'" },
}, function(case) check.raises(case.message, case.call) end)

scene:Dispose()
