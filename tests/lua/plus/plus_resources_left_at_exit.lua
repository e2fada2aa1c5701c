-- Resources a script still holds when the renderer goes, and after: drawing them queues nothing
-- harmful, the loaders answer nil, and the boxes are collected at the state's close. With task
-- workers, so that conversions may still run when the core geometries are collected.
local check = require("support.assertions")
local plus = vx.GetPlus()
plus:CreateWorkers()
check.equal(plus:RenderInit(64, 48, 1, 2), true, "set up")
local outside = plus:CreateGeometry(plus:CreateCube(), false)
local cached = plus:CreateGeometry(plus:CreateSphere(1, 12, 32))
local material = plus:LoadMaterial("@core/materials/default.mat")
for _ = 1, 20 do
	plus:CreateGeometry(plus:CreateCube())
	collectgarbage()
end
plus:Geometry3D(0, 0, 0, outside)
plus:Geometry3D(0, 0, 0, cached)
plus:RenderUninit()
plus:Geometry3D(0, 0, 0, outside)
plus:Flip()
check.equal({ plus:CreateGeometry(plus:CreateCube()), plus:LoadMaterial("@core/materials/default.mat"),
	plus:LoadGeometry("x.geo") }, { nil, nil, nil }, "no render system any more")
local fps, orbit = vx.FPSController(), vx.OrbitalController()
fps:UpdateAndApplyToNode(nil, plus:GetClock())
orbit:UpdateAndApplyToNode(nil, plus:GetClock())
-- Kept in globals: collected when the state closes, after the render system has gone.
kept = { outside, cached, material, fps, orbit }
print("resources left at exit")
