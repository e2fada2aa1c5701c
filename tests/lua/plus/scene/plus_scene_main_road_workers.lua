-- A lit scene and a sound in a few calls, with task workers made before RenderInit.
require("plus.support.scene_road")(true)
print("a lit scene and a sound with workers")
