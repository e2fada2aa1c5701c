-- The picking tests' scene, read from a document written in the scratch folder: two unit cubes at
-- (-0.75, 0, 5) (uid 1) and (0.75, 0, 5) (uid 2) and a camera at the origin (uid 3), with the core
-- systems over the render system given. The cube is cached under its file's name before the
-- document loads it, so it is ready when the first frame is drawn. Answers the committed scene and
-- the two cube nodes.
local check = require("support.assertions")
local cube_mesh = require("support.core_cube")

return function(rs)
	vx.MountFileDriver(vx.StdFileDriver(sys.cwd, true), "@scratch/")
	-- A cube of side 2 halved by the nodes' scale; its faces turn the way the renderer keeps, so
	-- that the depth is the front face's.
	local mesh = cube_mesh("@scratch/cube.json")
	check.equal(vx.SaveCoreGeometry("@scratch/cube.json", mesh), true)
	local cube = rs:CreateGeometry(mesh)
	for _ = 1, 10000 do
		if cube:IsReady() then break end
		vx.Sleep(1)
	end
	check.equal(cube:IsReady(), true, "the cube converted")
	local file = assert(io.open("cubes.json", "w"))
	file:write([[{"Scene": {"Nodes": {
		"Node": {"Uid": 1, "Name": "left", "Components": {
			"vx::core::Transform": {"Position": {"x": -0.75, "y": 0.0, "z": 5.0}, "Scale": {"x": 0.5, "y": 0.5, "z": 0.5}},
			"vx::core::Object": {"Geometry": "@scratch/cube.json"}}},
		"Node": {"Uid": 2, "Name": "right", "Components": {
			"vx::core::Transform": {"Position": {"x": 0.75, "y": 0.0, "z": 5.0}, "Scale": {"x": 0.5, "y": 0.5, "z": 0.5}},
			"vx::core::Object": {"Geometry": "@scratch/cube.json"}}},
		"Node": {"Uid": 3, "Name": "eye", "Components": {"vx::core::Transform": {}, "vx::core::Camera": {}}}},
		"State": {"CurrentCamera": {"Uid": 3}}}}]])
	file:close()
	local scene = vx.Scene()
	scene:SetupCoreSystemsAndComponents(rs)
	check.equal(scene:Load("@scratch/cubes.json", vx.SceneLoadContext(rs)), true)
	scene:UpdateAndCommitWaitAll()
	local left, right = scene:GetNode(1), scene:GetNode(2)
	check.equal({ left:GetName(), right:GetName() }, { "left", "right" })
	return scene, left, right
end
