-- A renderer the script still holds when it ends, with task workers running: its last reference
-- goes as the script's state closes, which queues its deletion on its worker; shut-down must not
-- reach it after that (the sanitizers report any use of the deleted renderer). While workers run,
-- the renderer does not open on the script's thread: its own graphics work would run on a worker
-- without its context.
local check = require("support.assertions")

vx.GetTaskSystem():CreateWorkers()
kept = vx.EglRenderer()
check.raises_exactly("SWIG_ValueError:Cannot open renderer", function() return kept:Open(8, 8) end)
check.equal(kept:GetDefaultOutputWindow(), nil, "not opened")
kept:Clear({ 1, 0, 0 })
kept:Close()
also_kept = vx.GetRenderer()
print("the renderer is left to the end of the run")
