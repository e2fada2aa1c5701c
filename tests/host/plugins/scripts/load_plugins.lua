-- vx.LoadPlugins from a script: argument forms, errors, and a second scan of the same folder.
local check = require("support.assertions")

local folder = sys.argv[1]
assert(type(folder) == "string", "the plug-in folder is the script's argument")

local function raises(expected, ...)
	check.raises(expected, vx.LoadPlugins, ...)
end

raises("Wrong arguments for overloaded function 'LoadPlugins'\n  Possible C/C++ prototypes are:\n" ..
	"    vx::core::LoadPlugins(char const *,char const *)\n    vx::core::LoadPlugins(char const *)\n" ..
	"    vx::core::LoadPlugins()\n", folder, "", "")
raises("Error in vx::core::LoadPlugins (arg 1), expected 'char const *' got 'boolean'", true)
raises("Error in vx::core::LoadPlugins (arg 2), expected 'char const *' got 'table'", folder, {})

-- Nothing is returned, whatever the scan found; a folder that cannot be listed is no error.
assert(select("#", vx.LoadPlugins(folder .. "/missing")) == 0)
assert(select("#", vx.LoadPlugins()) == 0)
assert(select("#", vx.LoadPlugins(nil, nil)) == 0)

vx.LoadPlugins(folder)
-- The second scan refuses every plug-in as already registered; the filter restricts nothing.
vx.LoadPlugins(folder, "IAudioCodec=AudioA")
print("scanned")
