-- The engine's package path, loader, dofile and the preloaded LuaSocket cores.
assert(package.path:sub(-#";@core/lua/packages/?.lua") == ";@core/lua/packages/?.lua")
assert(#package.loaders == 4)
assert(require("socket.core") == package.loaded["socket.core"])
assert(type(require("mime.core").b64) == "function")

local ok, message = pcall(require, "no_such_module_anywhere")
assert(not ok and message:find("module 'no_such_module_anywhere' not found", 1, true), message)

-- dofile reads through the engine filesystem, where nothing is mounted yet.
ok, message = pcall(dofile, "packages.lua")
assert(not ok and message:find("file 'packages.lua' not found", 1, true), message)
assert(select("#", pcall(dofile)) == 2)
