-- LuaSocket's Lua modules come from the core archive: unavailable before it is mounted, found
-- through the engine's package loader after. The host's own Lua module folders are cut off so
-- that only the archive can answer.
package.path = "./?.lua;@core/lua/packages/?.lua"
package.cpath = "./?.so"

local ok = pcall(require, "socket")
assert(not ok, "socket must not load before @core/ is mounted")
ok = pcall(require, "socket.http")
assert(not ok, "socket.http must not load before @core/ is mounted")

assert(vx.MountInternalCoreResources() == true, "first mount")
assert(vx.MountInternalCoreResources() == false, "second mount is refused")

package.loaded["socket"] = nil
local socket = require("socket")
assert(type(socket) == "table" and type(socket.tcp) == "function", "socket loads from the archive")
local http = require("socket.http")
assert(type(http.request) == "function", "socket.http loads from the archive")
local url = require("socket.url")
assert(url.escape("a b") == "a%20b", "socket.url works")
local mime = require("mime")
assert(mime.b64("hi") == "aGk=", "mime and its preloaded core work")

-- Helper scripts of the archive run through the engine's dofile.
dofile("@core/lua/math_common.lua")
