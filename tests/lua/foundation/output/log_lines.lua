-- Prints through the console output of the log; the test compares the lines morvane writes.
vx.log("a")
vx.log("a", "net")
vx.log("a", "net", "x")                -- no details while not detailed
vx.log("m", "debug")                   -- the default mask hides debug entries
vx.FlushLog()
vx.SetDefaultLogOutputIsDetailed(true)
vx.log("b", "net", "x")
vx.log("c", nil, "y")
vx.log(5)
vx.FlushLog()
vx.SetDefaultLogOutputLevelMask(vx.LogLevelAll)
vx.log("m", "debug")
vx.FlushLog()
vx.SetDefaultLogOutputLevelMask(0)
vx.log("hidden")
vx.log_error("hidden")
vx.FlushLog()
vx.SetDefaultLogOutputLevelMask(vx.LogLevelError)
vx.log("plain")                        -- entries without a known level print under any low bit
vx.warn("hidden")
vx.log_error("shown")
vx.FlushLog()
print("end")
