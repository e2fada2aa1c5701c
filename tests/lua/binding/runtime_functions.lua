-- The engine module's own runtime functions, reached the way a script can reach them, answer
-- with Lua errors instead of crashing; error positions name the calling code, or nothing when a
-- C function (pcall) called the wrapper.
local module_mt = getmetatable(vx)

local ok, message = pcall(module_mt.__newindex, 1, "k", 2)
assert(not ok and message == "Error in __newindex (arg 1), expected 'table' got 'number'", message)

ok, message = pcall(function() module_mt.__newindex(nil, "k", 2) end)
assert(not ok and message:match(":9: Error in __newindex %(arg 1%), expected 'table' got 'nil'$"), message)

ok, message = pcall(vx.LoadPlugins, 1, 2, 3)
assert(not ok and message:find("^Wrong arguments for overloaded function 'LoadPlugins'\n"), message)

-- Names the module does not define become plain fields, through the same function.
module_mt.__newindex(vx, "scratch", 5)
assert(rawget(vx, "scratch") == 5)
vx.scratch = nil

assert(swig_type(vx) == "table" and swig_type() == "no value")
assert(select("#", swig_equals()) == 0)
print("runtime functions refuse what they are given")
