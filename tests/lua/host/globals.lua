local check = require("support.assertions")

-- What the host sets before the script runs.
assert(type(sys) == "table")
assert(type(sys.cwd) == "string" and #sys.cwd > 1, "sys.cwd")
assert(sys.cwd:sub(1, 1) == "/" and sys.cwd:sub(-1) ~= "/", "cwd is absolute, without a trailing '/'")
assert(sys.cwd:match("tests/lua/host$"), "runs in its own folder: " .. sys.cwd)
check.equal(sys.argc, 0, "sys.argc")
assert(type(sys.argv) == "table" and next(sys.argv) == nil)
check.equal(is_bootstrapped, false, "is_bootstrapped")

-- The master machine keeps the JIT and has no time limit.
check.equal(jit.status(), true, "jit.status()")
check.equal(debug.gethook(), nil, "debug.gethook()")
