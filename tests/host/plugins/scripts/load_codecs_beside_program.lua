-- The plug-ins built beside the program load into it: every engine symbol they use is there.
vx.SetDefaultLogOutputLevelMask(255)
vx.LoadPlugins()
print("loaded")
