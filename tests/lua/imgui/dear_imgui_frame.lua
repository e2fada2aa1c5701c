-- The GUI's main road without task workers: the renderer on the script's thread.
require("imgui.support.main_road")(false)
print("the script clicked, ticked and typed through the GUI")
