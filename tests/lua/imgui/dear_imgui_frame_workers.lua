-- The GUI's main road with task workers made before RenderInit: the frames are shown on worker 0.
require("imgui.support.main_road")(true)
print("the script clicked, ticked and typed through the GUI shown by a worker")
