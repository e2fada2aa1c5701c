-- A lit scene and a sound in a few calls, no task workers.
require("plus.support.scene_road")(false)
print("a lit scene and a sound without workers")
