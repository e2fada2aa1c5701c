-- A scene saved to a file and loaded back: a camera, a light and three crates (a geometry file the
-- example writes first) are saved as JSON, a second scene is loaded from that file and drawn. The same calls
-- save XML (".xml") and the binary form (".bin"). Escape or closing the window ends it.
--
--   tools/run examples/scene_io.lua                    saves scene.json in the working folder, shows the copy
--   tools/run examples/scene_io.lua 30 last.png        30 frames, then saves the last one as last.png
--
-- Shows: Scene:Save and Scene:Load with their contexts (given the render system, so that
-- geometries and materials are saved by name and loaded back through its caches), node names and
-- transforms read back, UpdateScene to let the loaded nodes join the scene.

local frames = tonumber(sys.argv[1])
local capture_path = sys.argv[2]

vx.LoadPlugins() -- the picture codec, to save a frame
vx.MountFileDriver(vx.StdFileDriver(sys.cwd), "@cwd/")
local plus = vx.GetPlus()
assert(plus:RenderInit(480, 320), "no renderer could be opened")
local system = plus:GetRenderSystem()

-- A crate of side 1 as a geometry file, so that the saved scene can name it: eight corners, six
-- faces (clockwise seen from outside), the default material. The Plus shapes of AddCube are made in
-- memory under "@gen/" names, which no file holds, so a scene naming them loads without them in
-- another run.
local crate = vx.CoreGeometry()
crate:SetName("crate")
crate:AllocateVertex(8)
for i, c in ipairs({ { -1, -1, -1 }, { 1, -1, -1 }, { 1, 1, -1 }, { -1, 1, -1 }, { -1, -1, 1 }, { 1, -1, 1 },
	{ 1, 1, 1 }, { -1, 1, 1 } }) do
	crate:SetVertex(i - 1, c[1] * 0.5, c[2] * 0.5, c[3] * 0.5)
end
local faces = { { 3, 2, 1, 0 }, { 6, 7, 4, 5 }, { 7, 3, 0, 4 }, { 2, 6, 5, 1 }, { 7, 6, 2, 3 }, { 0, 1, 5, 4 } }
crate:AllocatePolygon(#faces)
for i = 1, #faces do crate:SetPolygon(i - 1, 4, 0) end -- 4 corners, material 0
crate:AllocatePolygonBinding() -- room for the corners the polygons declared
for i, f in ipairs(faces) do crate:SetPolygonBinding(i - 1, f) end
crate:AllocateMaterialTable(1)
crate:SetMaterial(0, "@core/materials/default.mat")
crate:ComputeVertexNormal()
assert(vx.SaveCoreGeometry("@cwd/crate.json", crate), "the crate could not be saved")

-- The scene to save. Nodes join a scene at its next update.
local original = plus:NewScene(false, false)
plus:AddEnvironment(original, vx.Color(0.2, 0.2, 0.25, 1), vx.Color(0.3, 0.3, 0.3, 1))
plus:AddCamera(original, vx.Matrix4.TranslationMatrix(vx.Vector3(0, 1, -6)))
plus:AddLight(original, vx.Matrix4.RotationMatrix(vx.Vector3(math.rad(30), math.rad(20), 0)), vx.Light_Model_Linear)
for i = -1, 1 do
	local node = plus:AddGeometry(original, "@cwd/crate.json", vx.Matrix4.TranslationMatrix(vx.Vector3(i * 1.5, 0.5, 0)))
	node:SetName("crate " .. (i + 2))
end
plus:UpdateScene(original, vx.time(0))
assert(original:Save("@cwd/scene.json", vx.SceneSaveContext(system)), "the scene could not be saved")

-- The copy: an empty scene with the same systems, filled from the file.
local copy = plus:NewScene(false, false)
assert(copy:Load("@cwd/scene.json", vx.SceneLoadContext(system)), "the scene could not be loaded")
plus:UpdateScene(copy, vx.time(0))
for _, node in ipairs(copy:GetNodes()) do
	local transform = node:GetTransform()
	local at = transform and transform:GetWorld():GetTranslation()
	print(string.format("%s at %s", node:GetName(), at and string.format("%.1f, %.1f, %.1f", at.x, at.y, at.z) or "-"))
end

local frame = 0
plus:ResetClock()
while not plus:IsAppEnded() do
	plus:UpdateScene(copy, plus:UpdateClock())
	plus:Flip()
	frame = frame + 1
	if frames and frame >= frames then break end
end

if capture_path then
	local picture = vx.Picture()
	plus:GetRendererAsync():CaptureFramebuffer(picture):get()
	vx.SavePicture(picture, "@cwd/" .. capture_path, "STB")
end
print("nodes loaded: " .. #copy:GetNodes())
plus:RenderUninit()
