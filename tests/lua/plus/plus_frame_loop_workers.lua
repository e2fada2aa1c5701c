-- The frame loop with task workers made before RenderInit: the renderer lives on worker 0.
require("plus.support.frame_loop")(true)
print("a frame loop with workers")
