-- What the host sets before the script runs.
assert(type(sys) == "table")
assert(type(sys.cwd) == "string" and #sys.cwd > 1, "sys.cwd")
assert(sys.cwd:sub(1, 1) == "/" and sys.cwd:sub(-1) ~= "/", "cwd is absolute, without a trailing '/'")
assert(sys.cwd:match("tests/lua/host$"), "runs in its own folder: " .. sys.cwd)
assert(sys.argc == 0)
assert(type(sys.argv) == "table" and next(sys.argv) == nil)
assert(is_bootstrapped == false)

-- The master machine keeps the JIT and has no time limit.
assert(jit.status() == true)
assert(debug.gethook() == nil)
