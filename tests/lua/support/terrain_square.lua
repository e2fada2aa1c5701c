-- The terrain pixel scenes: a terrain of size (64, 8, 64) on a node, a 256 x 256 16-bit heightmap
-- made and saved by the script, and a terrain surface whose unlit colour tells the terrain's
-- quadrant, seen from 20 above the centre, looking straight down, through an orthographic camera of
-- size 128 (two units per pixel) on a 64 x 64 view: the terrain covers the 32 x 32 pixels in the
-- middle. Files in the scratch folder, mounted as "@scratch/". Pixels are named in window
-- coordinates (x from the left, y up the screen), as the picking pass takes them.
local check = require("support.assertions")

local terrain_square = {}

local size = 64
terrain_square.size = size
terrain_square.background = { 0, 0, 0, 255 }
-- 20 above the centre, looking straight down.
terrain_square.from_above = vx.Matrix4.TransformationMatrix(vx.Vector3(0, 20, 0), vx.Vector3(math.pi / 2, 0, 0))

-- Red where the terrain's U is above one half (+X), green where V is (+Z), blue always.
local quadrant_surface = "surface { terrain: true } variant { pixel { source %{" ..
	" %diffuse% = vec3(0.0);" ..
	" %constant% = vec3(step(0.5, vPixelUV0.x), step(0.5, vPixelUV0.y), 1.0);" ..
	" %} } }"

local function write_file(name, text)
	local file = assert(io.open(name, "wb"))
	file:write(text)
	file:close()
end

-- White and lit.
local lit_surface = "surface { terrain: true } variant { pixel { source %{ %diffuse% = vec3(1.0); %} } }"

-- Mounts the scratch folder and writes the surfaces "@scratch/quadrants.isl" and "@scratch/lit.isl".
function terrain_square.prepare_files()
	vx.MountFileDriver(vx.StdFileDriver(sys.cwd, true), "@scratch/")
	write_file("quadrants.isl", quadrant_surface)
	write_file("lit.isl", lit_surface)
end

-- The colour the surface gives at a terrain position.
function terrain_square.quadrant_colour(x, z)
	return { x > 0 and 255 or 0, z > 0 and 255 or 0, 255, 255 }
end

-- A side x side (256 by default) 16-bit heightmap of sample(x, z) (0 ... 65535) saved raw as
-- "@scratch/<name>"; checks the saved file's size and the first sample's bytes, low byte first.
function terrain_square.heightmap(name, sample, side)
	side = side or 256
	local picture = vx.Picture(side, side, vx.Picture.Gray16)
	for z = 0, side - 1 do
		for x = 0, side - 1 do
			local v = sample(x, z) / 65535
			picture:PutPixelRGBA(x, z, v, v, v, 1)
		end
	end
	check.equal(vx.SaveHeightmap(picture, "@scratch/" .. name), true, "saved " .. name)
	local file = assert(io.open(name, "rb"))
	local bytes = file:read("*a")
	file:close()
	check.equal(#bytes, side * side * 2, name .. " holds 16-bit samples")
	local first = sample(0, 0)
	check.equal({ bytes:byte(1, 2) }, { first % 256, math.floor(first / 256) }, name .. "'s first sample")
end

-- The scene over the render system: the black Environment without ambient light, the camera's node
-- "eye" at placement * view, and the terrain's node "ground" at placement with the heightmap of
-- resolution x resolution samples and the surface, committed. The options (all optional):
-- placement, view (from_above), perspective (false), resolution (256), surface ("quadrants.isl").
-- Answers the scene, the camera and the terrain.
function terrain_square.scene(rs, heightmap, options)
	options = options or {}
	local placement = options.placement or vx.Matrix4()
	local view = options.view or terrain_square.from_above
	local resolution = options.resolution or 256
	local scene = vx.Scene()
	scene:SetupCoreSystemsAndComponents(rs)
	local environment = vx.Environment()
	environment:SetBackgroundColor({ 0, 0, 0, 1 })
	environment:SetAmbientIntensity(0)
	scene:AddComponent(environment)
	local eye = vx.Node("eye")
	eye:AddComponent(vx.Transform(placement * view))
	local camera = vx.Camera()
	camera:SetOrthographic(not options.perspective)
	camera:SetOrthographicSize(128)
	eye:AddComponent(camera)
	scene:AddNode(eye)
	scene:SetCurrentCamera(eye)
	local ground = vx.Node("ground")
	ground:AddComponent(vx.Transform(placement))
	local terrain = vx.Terrain()
	ground:AddComponent(terrain)
	scene:AddNode(ground)
	scene:UpdateAndCommitWaitAll()
	-- The setters wait for a commit, as the terrain is in the scene.
	terrain:SetSize(vx.Vector3(64, 8, 64))
	terrain:SetHeightmapResolution(vx.iVector2(resolution, resolution))
	terrain:SetHeightmapBpp(16)
	terrain:SetHeightmap("@scratch/" .. heightmap)
	terrain:SetSurfaceShader("@scratch/" .. (options.surface or "quadrants.isl"))
	scene:UpdateAndCommitWaitAll()
	return scene, camera, terrain
end

-- One frame of the scene shown by the renderer or its asynchronous front and captured; answer reads
-- the capture's answer (a future's get through the front).
function terrain_square.frame(scene, renderer, answer)
	scene:Update()
	scene:WaitUpdate()
	scene:Commit()
	scene:WaitCommit()
	renderer:ShowFrame()
	local picture = vx.Picture()
	local captured = renderer:CaptureFramebuffer(picture)
	if answer then captured = answer(captured) end
	check.equal(captured, true, "captures the shown frame")
	return picture
end

-- Waits until the terrain's heightmap texture and surface shader are ready (the surface from the
-- render system's cache, where the terrain's rebuild put it); the surface must have compiled.
function terrain_square.wait_until_drawable(rs, scene, terrain)
	local surface = rs:LoadSurfaceShader(terrain:GetSurfaceShader())
	check.equal(swig_type(surface), "vx::render::SurfaceShader *", "the terrain's surface is cached")
	for _ = 1, 10000 do
		if surface:IsReady() and terrain:GetState() == vx.Ready and scene:IsReady() then break end
		vx.Sleep(1)
	end
	check.equal({ surface:IsReady(), surface:IsFailed(), terrain:GetState() }, { true, false, vx.Ready },
		"the surface and the heightmap are ready")
end

-- The RGBA bytes of window pixel (x, y) of a capture (which holds the top row first).
function terrain_square.pixel(picture, x, y)
	local c = picture:GetPixelRGBA(x, size - 1 - y)
	local bytes = { c.x, c.y, c.z, c.w }
	for i = 1, 4 do
		bytes[i] = math.floor(bytes[i] * 255 + 0.5)
	end
	return bytes
end

local function same(a, b)
	return a[1] == b[1] and a[2] == b[2] and a[3] == b[3] and a[4] == b[4]
end
terrain_square.same = same

-- The terrain covers the pixels 16 ... 47 both ways, in its quadrants' colours, and the background
-- the rest, exactly. Window y grows up the screen, which the camera turned down shows as +Z.
function terrain_square.expect_square(picture, what)
	check.equal({ picture:GetWidth(), picture:GetHeight() }, { size, size }, what .. ": the capture's size")
	local wrong = {}
	for y = 0, size - 1 do
		for x = 0, size - 1 do
			local inside = x >= 16 and x < 48 and y >= 16 and y < 48
			local want = inside and terrain_square.quadrant_colour(x - 31.5, y - 31.5) or terrain_square.background
			local got = terrain_square.pixel(picture, x, y)
			if not same(got, want) and #wrong < 8 then
				wrong[#wrong + 1] = x .. "," .. y .. " is " .. table.concat(got, " ") .. " not " .. table.concat(want, " ")
			end
		end
	end
	if #wrong > 0 then
		error(what .. ": wrong pixels: " .. table.concat(wrong, "; "), 2)
	end
end

-- The world height under window pixel (x, y) of the last frame, through a picking pass.
function terrain_square.height_at(picking, scene, x, y)
	check.equal(picking:Prepare(scene, false, true):get(), true, "the picking pass")
	local found, world = picking:PickWorld(scene, x + 0.5, y + 0.5)
	check.equal(found, true, "a height under " .. x .. "," .. y)
	return world.y
end

return terrain_square
