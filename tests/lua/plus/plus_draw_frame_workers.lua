-- Immediate drawing with task workers made before RenderInit: the draws run on worker 0.
require("plus.support.draw_frame")(true)
print("a drawn frame with workers")
