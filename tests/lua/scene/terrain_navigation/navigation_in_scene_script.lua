-- Navigation inside a scene script: a logic script on a node moved by (100, 0, 0) builds a
-- navigation geometry from the floor plan, attaches a Navigation component to its node, and at
-- each Update asks the scene's NavigationSystem for a path in world space and its component for
-- the same path in the geometry's space; an argument error inside the script is caught there. The
-- host reads the script's answers. Script files in the scratch folder mounted as "@scratch/".
local check = require("support.assertions")

vx.MountFileDriver(vx.StdFileDriver(sys.cwd, true), "@scratch/")

-- Scene scripts have no require: the floor plan's source goes into the script itself.
local plan_file = assert(io.open(assert(package.searchpath("support.floor_plan", package.path)), "r"))
local plan_source = plan_file:read("*a")
plan_file:close()

local script_text = "local floor_plan = (function()\n" .. plan_source .. "\nend)()\n" .. [[
local geometry = vx.CreateNavigationGeometry(floor_plan(), vx.NavigationConfig())
local navigation = vx.Navigation()
navigation:SetGeometry(geometry)
this:AddComponent(navigation)
updates = 0
function Update(dt)
	updates = updates + 1
	local system = this:GetScene():GetSystem("Navigation")
	local world, here = vx.NavigationPath(), vx.NavigationPath()
	system_found = system:FindPathTo(vx.Vector3(95, 0, -5), vx.Vector3(95, 0, 5), world)
	component_found = navigation:FindPathTo(vx.Vector3(-5, 0, -5), vx.Vector3(-5, 0, 5), here)
	count, here_count = world:GetPointCount(), here:GetPointCount()
	-- The largest distance between a world point and its local twin moved by (100, 0, 0).
	worst = 0
	for i, p in ipairs(world:GetPoints()) do
		local q = here:GetPoint(i - 1)
		local d = math.sqrt((p.x - q.x - 100) ^ 2 + (p.y - q.y) ^ 2 + (p.z - q.z) ^ 2)
		if d > worst then worst = d end
	end
	-- Without pcall, a coroutine catches the error.
	local _, message = coroutine.resume(coroutine.create(function()
		navigation:FindPathTo(vx.Vector3(), vx.Vector3())
	end))
	overload_error = message
end
]]
local file = assert(io.open("pathfinder.lua", "w"))
file:write(script_text)
file:close()

local scene = vx.Scene()
scene:SetupCoreSystemsAndComponents(nil)
scene:AddSystem(vx.NavigationSystem())
local lua_system = vx.LuaSystem(vx.ScriptEngineEnv(nil, nil, nil))
check.equal(lua_system:Open(), true)
scene:AddSystem(lua_system)
local node = vx.Node("walker")
node:AddComponent(vx.Transform(vx.Vector3(100, 0, 0)))
local script = vx.LogicScript("@scratch/pathfinder.lua")
node:AddComponent(script)
scene:AddNode(node)
for _ = 1, 4 do
	scene:UpdateAndCommitWaitAll()
end

check.equal(script:IsInitialized(), true, "the script runs")
check.equal(script:BlockingGet("updates") >= 2, true, "updated after the component was attached")
check.equal(swig_type(node:GetComponent("Navigation")), "vx::core::Navigation *", "the script's component")
check.equal(script:BlockingGet("system_found"), true, "the system's path")
check.equal(script:BlockingGet("component_found"), true, "the component's path")
local count = script:BlockingGet("count")
check.equal(count >= 4, true, "around the wall")
check.equal(script:BlockingGet("here_count"), count, "the same points in both spaces")
check.near(script:BlockingGet("worst"), 0, "shifted by (100, 0, 0)", 1e-4)
check.contains(script:BlockingGet("overload_error"),
	"Wrong arguments for overloaded function 'Navigation_FindPathTo'\n  Possible C/C++ prototypes are:\n"
	.. "    vx::core::Navigation::FindPathTo(vx::Vector3 const &,vx::Vector3 const &,vx::core::NavigationPath &,uint)\n"
	.. "    vx::core::Navigation::FindPathTo(vx::Vector3 const &,vx::Vector3 const &,vx::core::NavigationPath &)\n")

scene:Dispose()
lua_system:Close()
