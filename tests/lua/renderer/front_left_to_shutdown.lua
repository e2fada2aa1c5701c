-- An asynchronous front the script leaves open when it ends, with calls still queued on the
-- rendering worker: the calls hold the renderer, so the last of them to finish may delete it while
-- shut-down closes it; shut-down holds it meanwhile (the sanitizers report any use of the deleted
-- renderer).
local check = require("support.assertions")

vx.GetTaskSystem():CreateWorkers()
local renderer = vx.EglRenderer()
kept = vx.GpuRendererAsync(renderer)
check.equal(kept:Open(16, 16):get(), true, "opens on its worker")
local layout = vx.VertexLayout()
layout:AddAttribute(vx.VertexAttribute_Position, 3, vx.ValueFloat)
layout:End()
local vertices = kept:NewBuffer()
kept:CreateBuffer(vertices, nil, 36, vx.GpuBuffer_Vertex)
for _ = 1, 500 do
	kept:Clear({ 0, 0, 1 })
	kept:DrawBuffers(0, nil, vertices, layout)
end
renderer = nil
print("the front is left open, with its calls queued, to the end of the run")
