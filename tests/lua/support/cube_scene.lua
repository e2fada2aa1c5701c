-- The pieces of the scenes the scene tests draw: a camera at the origin looking along +z, a cube at
-- (0, 0, 5), the blue Environment and a linear light turned 60 degrees off the view axis.
local cube_scene = {}

-- The Environment: a blue background and an ambient term of (0.125, 0.25, 0.5) at intensity 2.
function cube_scene.environment(scene)
	local environment = vx.Environment()
	environment:SetBackgroundColor({ 0, 0, 1, 1 })
	environment:SetAmbientColor(vx.Color(0.125, 0.25, 0.5, 1))
	environment:SetAmbientIntensity(2)
	scene:AddComponent(environment)
	return environment
end

-- The current camera's node "eye", then the node "cube" with its Transform and an Object of the
-- geometry; answers the cube's node and Transform.
function cube_scene.camera_and_cube(scene, geometry)
	local eye = vx.Node("eye")
	eye:AddComponent(vx.Transform())
	eye:AddComponent(vx.Camera())
	scene:AddNode(eye)
	scene:SetCurrentCamera(eye)
	local thing = vx.Node("cube")
	local place = vx.Transform({ 0, 0, 5 })
	thing:AddComponent(place)
	local object = vx.Object()
	object:SetGeometry(geometry)
	thing:AddComponent(object)
	scene:AddNode(thing)
	return thing, place
end

-- The node "lamp" with a linear light turned 60 degrees about y; answers the light.
function cube_scene.linear_light(scene)
	local lamp = vx.Node("lamp")
	lamp:AddComponent(vx.Transform({ 0, 0, 0 }, { 0, math.rad(60), 0 }))
	local light = vx.Light()
	light:SetModel(vx.Light.Model_Linear)
	lamp:AddComponent(light)
	scene:AddNode(lamp)
	return light
end

return cube_scene
