-- The frame loop on the script's thread, no task workers.
require("plus.support.frame_loop")(false)
print("a frame loop without workers")
