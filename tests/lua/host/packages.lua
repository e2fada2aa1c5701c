local check = require("support.assertions")

-- The engine's package path, loader, dofile and the preloaded LuaSocket cores.
assert(package.path:sub(-#";@core/lua/packages/?.lua") == ";@core/lua/packages/?.lua")
assert(#package.loaders == 4)
assert(require("socket.core") == package.loaded["socket.core"])
assert(type(require("mime.core").b64) == "function")

check.raises("module 'no_such_module_anywhere' not found", require, "no_such_module_anywhere")

-- dofile reads through the engine filesystem, where nothing is mounted yet.
check.raises("file 'packages.lua' not found", dofile, "packages.lua")
check.raises("bad argument #1", dofile)
