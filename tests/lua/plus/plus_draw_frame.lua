-- Immediate drawing on the script's thread, no task workers.
require("plus.support.draw_frame")(false)
print("a drawn frame without workers")
