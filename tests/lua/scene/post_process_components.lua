-- The post-process effects as scripts see them: construction with their defaults, the setters
-- (only the radial blur's strength is clamped), the centre handed out as a copy, effects on nodes
-- saved and loaded with a scene, and the errors of wrong arguments. Runs in a scratch folder.
local check = require("support.assertions")

local kinds = { "SharpenPostProcess", "RadialBlurPostProcess", "ChromaticDispersionPostProcess", "HSLPostProcess" }

-- Each is its own class on the PostProcessComponent base, with one reference in the box; the
-- factory makes the same classes.
local factory = vx.GetComponentFactory()
for _, kind in ipairs(kinds) do
	local effect = vx[kind]()
	check.equal(swig_type(effect), "vx::core::" .. kind .. " *")
	check.equal(effect:get_refcount(), 1, kind)
	check.equal(effect:GetAspect(), "PostProcess", kind)
	check.equal(effect:GetState(), vx.Ready, kind)
	check.equal(effect:GetConcreteType():GetName(), "vx::core::" .. kind)
	check.equal(effect:GetConcreteType():GetBaseType(0):GetName(), "vx::core::PostProcessComponent")
	check.equal(swig_type(factory:Make("vx::core::" .. kind)), "vx::core::" .. kind .. " *")
	check.equal(factory:GetComponentInfo("vx::core::" .. kind):GetAspect(), "PostProcess")
end

-- Defaults, and what the setters keep.
local sharpen, blur = vx.SharpenPostProcess(), vx.RadialBlurPostProcess()
local dispersion, hsl = vx.ChromaticDispersionPostProcess(), vx.HSLPostProcess()
check.equal({ hsl:GetH(), hsl:GetS(), hsl:GetL() }, { 1, 1, 1 })
check.equal(sharpen:GetStrength(), 0.5)
check.equal(blur:GetStrength(), 0.5)
check.equal(dispersion:GetWidth(), 1)
check.cases({
	{ effect = blur, set = "SetStrength", get = "GetStrength", value = -2, kept = 0 },
	{ effect = blur, set = "SetStrength", get = "GetStrength", value = 0 / 0, kept = 0 },
	{ effect = blur, set = "SetStrength", get = "GetStrength", value = 0.25, kept = 0.25 },
	{ effect = sharpen, set = "SetStrength", get = "GetStrength", value = -2, kept = -2 },
	{ effect = dispersion, set = "SetWidth", get = "GetWidth", value = -3, kept = -3 },
	{ effect = hsl, set = "SetH", get = "GetH", value = 0.5, kept = 0.5 },
	{ effect = hsl, set = "SetS", get = "GetS", value = 0, kept = 0 },
	{ effect = hsl, set = "SetL", get = "GetL", value = 2, kept = 2 },
	-- Numbers become floats.
	{ effect = hsl, set = "SetL", get = "GetL", value = 0.1, kept = 0.10000000149011612 },
}, function(case)
	case.effect[case.set](case.effect, case.value)
	check.equal(case.effect[case.get](case.effect), case.kept, case.set .. " " .. tostring(case.value))
end)

-- The centre is a copy of the script's own: changing it leaves the effect alone.
local center = blur:GetCenter()
check.equal(swig_type(center), "vx::Vector2 *|vx::tVector2< float > *")
check.equal({ center.x, center.y }, { 0.5, 0.5 })
center.x = 9
check.equal(blur:GetCenter().x, 0.5)
blur:SetCenter(vx.Vector2(0.25, 0.75))
check.equal({ blur:GetCenter().x, blur:GetCenter().y }, { 0.25, 0.75 })

-- On nodes of a scene, saved and read back: values off the defaults return, defaults write nothing.
vx.MountFileDriver(vx.StdFileDriver(sys.cwd, true), "@scratch/")
local function SceneWith(effects)
	local scene = vx.Scene()
	scene:SetupCoreSystemsAndComponents(nil)
	local node = vx.Node("effects")
	for _, effect in ipairs(effects) do
		node:AddComponent(effect)
	end
	scene:AddNode(node)
	scene:UpdateAndCommitWaitAll()
	return scene, node
end
local function Text(path)
	local file = assert(io.open(path, "r"))
	local text = file:read("*a")
	file:close()
	return text
end

local defaults = SceneWith({ vx.SharpenPostProcess(), vx.RadialBlurPostProcess(),
	vx.ChromaticDispersionPostProcess(), vx.HSLPostProcess() })
check.equal(defaults:Save("@scratch/defaults.json", vx.SceneSaveContext(nil)), true)
local text = Text("defaults.json")
check.contains(text, "vx::core::HSLPostProcess")
for _, key in ipairs({ "Strength", "Center", "Width", "Hue", "Saturation", "Luminance" }) do
	check.equal(text:find(key, 1, true), nil, key .. " is at its default")
end
defaults:Dispose()

-- An effect in a scene is held by no system: its setters apply at once.
local changed, node = SceneWith({ sharpen, blur, dispersion, hsl })
hsl:SetH(0.75)
check.equal(hsl:GetH(), 0.75)
for _, path in ipairs({ "@scratch/changed.json", "@scratch/changed.xml", "@scratch/changed.bin" }) do
	check.equal(changed:Save(path, vx.SceneSaveContext(nil)), true, path)
	local loaded = vx.Scene()
	loaded:SetupCoreSystemsAndComponents(nil)
	check.equal(loaded:Load(path, vx.SceneLoadContext(nil)), true, path)
	loaded:UpdateAndCommitWaitAll()
	local effects = loaded:GetNodes()[1]:GetComponents("PostProcess")
	check.equal(#effects, 4, path)
	local s, b, d, h = effects[1], effects[2], effects[3], effects[4]
	check.equal(swig_type(s), "vx::core::SharpenPostProcess *", path)
	check.equal(s:GetStrength(), -2, path)
	check.equal(b:GetStrength(), 0.25, path)
	check.equal({ b:GetCenter().x, b:GetCenter().y }, { 0.25, 0.75 }, path)
	check.equal(d:GetWidth(), -3, path)
	check.equal({ h:GetH(), h:GetS(), h:GetL() }, { 0.75, 0, 0.10000000149011612 }, path)
	loaded:Dispose()
end
check.equal(#node:GetComponents("PostProcess"), 4)
changed:Dispose()

-- Wrong arguments and nil objects.
check.cases({
	{ name = "SetCenter number", call = function() blur:SetCenter(1) end,
		message = "Error in vx::core::RadialBlurPostProcess::SetCenter (arg 2), expected 'vx::Vector2 const &' got 'number'" },
	{ name = "SetCenter nil", call = function() blur:SetCenter(nil) end,
		message = "Error in vx::core::RadialBlurPostProcess::SetCenter (arg 2), expected 'vx::Vector2 const &' got 'nil'" },
	{ name = "SetCenter Vector3", call = function() blur:SetCenter(vx.Vector3(1, 2, 3)) end,
		message = "Error in RadialBlurPostProcess_SetCenter (arg 2)" },
	{ name = "SetStrength text", call = function() sharpen:SetStrength("strong") end,
		message = "Error in vx::core::SharpenPostProcess::SetStrength (arg 2), expected 'float const &' got 'string'" },
	{ name = "SetWidth without value", call = function() dispersion:SetWidth() end,
		message = "Error in vx::core::ChromaticDispersionPostProcess::SetWidth expected 2..2 args, got 1" },
	{ name = "GetH nil object", call = function() hsl.GetH(nil) end,
		message = "Error in vx::core::HSLPostProcess::GetH (arg 1), expected 'vx::core::HSLPostProcess const *' got 'nil'" },
	{ name = "GetStrength of another effect", call = function() blur.GetStrength(sharpen) end,
		message = "got 'vx::core::SharpenPostProcess *'" },
	{ name = "SetL table", call = function() hsl:SetL({}) end, message = "expected 'float const &' got 'table'" },
	{ name = "constructor with an argument", call = function() vx.HSLPostProcess(1) end, message = "expected 0..0 args" },
	{ name = "the base is not made by scripts", call = function() vx.PostProcessComponent() end, message = "" },
	{ name = "Apply is not bound", call = function() hsl:Apply() end, message = "" },
}, function(case) check.raises(case.message, case.call) end)
