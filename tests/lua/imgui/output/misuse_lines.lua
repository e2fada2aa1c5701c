-- A script that misuses the GUI's scopes on the offscreen renderer: End twice, a window left open
-- across Flip, a tree popped that was never pushed. The GUI object refuses or closes each with an
-- error line (checked by the test's pattern) and the script goes on to its last line.
local plus = vx.GetPlus()
assert(plus:RenderInit(64, 48), "set up")
local gui = vx.GetDearImGui()
gui:SetIniFilename("")
plus:Flip()

gui:Begin("twice")
gui:End()
gui:End()
plus:Flip()

gui:Begin("left open")
gui:Text("still open at the flip")
plus:Flip()

gui:TreePop()
gui:EndChild()
gui:Begin("closed next frame")
plus:Flip()
plus:Flip()
vx.FlushLog()
print("the script went on after the misuse")
