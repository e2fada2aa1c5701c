-- A script that ends with items queued and never flipped, one of them pointing at a texture only
-- the queue holds, and with task workers running: the engine's shut-down drops them undrawn before
-- it frees the render system and closes the renderer.
local check = require("support.assertions")
local plus = vx.GetPlus()
plus:CreateWorkers()
check.equal(plus:RenderInit(64, 48, 1, 2), true, "set up")
local front = plus:GetRendererAsync()
local picture = vx.Picture(4, 4, vx.Picture.RGBA8)
local texture = front:NewTexture("left pending")
check.equal(front:CreateTexture(texture, picture):get(), true, "texture made")
plus:Texture2D(0, 0, 1, texture)
plus:Quad3D(0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, { 1, 1, 1 }, { 1, 1, 1 }, { 1, 1, 1 }, { 1, 1, 1 }, texture)
plus:Text2D(0, 0, "left")
plus:Text3D(0, 0, 0, "left")
texture = nil
collectgarbage()
collectgarbage()
print("items left pending at the end")
