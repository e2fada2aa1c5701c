-- Recast and Detour are loaded when a navigation geometry is first built: not at start, not for a
-- navigation component or path that has none. After that, paths are found as before.
local check = require("support.assertions")
local floor_plan = require("support.floor_plan")
local loaded = require("support.mapped_libraries").has

local function check_both(expected, what)
	check.equal(loaded("libRecast"), expected, what .. ": Recast")
	check.equal(loaded("libDetour"), expected, what .. ": Detour")
end

check_both(false, "a script that builds no navigation")
local navigation = vx.Navigation()
local path = vx.NavigationPath()
check.equal(navigation:FindPathTo(vx.Vector3(-5, 0, -5), vx.Vector3(-5, 0, 5), path), false, "no geometry")
local config = vx.NavigationConfig()
check_both(false, "a component, a path and a configuration")

local geometry = vx.CreateNavigationGeometry(floor_plan(), config)
check_both(true, "building a navigation geometry")
navigation:SetGeometry(geometry)
check.equal(navigation:FindPathTo(vx.Vector3(-5, 0, -5), vx.Vector3(-5, 0, 5), path), true, "a path is found")
check.equal(path:GetPointCount() >= 4, true, "around the wall")
print("The navigation libraries load on demand")
