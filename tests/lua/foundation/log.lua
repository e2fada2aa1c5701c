-- The log functions: every level and overload count, the console settings, the mask constants,
-- and their argument errors. (The printed lines are checked by foundation.log_lines.)
local check = require("support.assertions")

check.cases({
	{ "LogLevelMessage", 1 }, { "LogLevelWarning", 2 }, { "LogLevelError", 4 }, { "LogLevelDebug", 8 },
	{ "LogLevelAll", 255 },
}, function(case) check.equal(vx[case[1]], case[2], case[1]) end)

-- Every count each function takes (the count first), nil standing for a missing text, numbers as
-- their text.
check.cases({
	{ vx.log, 1, "a" }, { vx.log, 2, "a", "net" }, { vx.log, 3, "a", "net", "x" }, { vx.log, 3, "a", nil, "x" },
	{ vx.log, 1, 5 }, { vx.log, 1, nil }, { vx.warn, 1, "w" }, { vx.warn, 2, "w", "d" },
	{ vx.log_error, 1, "e" }, { vx.log_error, 2, "e", "d" }, { vx.FlushLog, 0 },
	{ vx.SetDefaultLogOutputLevelMask, 1, 0 }, { vx.SetDefaultLogOutputLevelMask, 1, 6.9 },
	{ vx.SetDefaultLogOutputIsDetailed, 1, true }, { vx.SetDefaultLogOutputIsDetailed, 1, false },
}, function(case)
	check.equal(select("#", check.succeeds(case[1], unpack(case, 3, 2 + case[2]))), 0, "returns nothing")
end)
vx.SetDefaultLogOutputLevelMask(vx.LogLevelWarning + vx.LogLevelError)
vx.FlushLog()

local function overload_message(lua_name, cpp_name, counts)
	local lines = { "Wrong arguments for overloaded function '" .. lua_name .. "'\n  Possible C/C++ prototypes are:\n" }
	for _, count in ipairs(counts) do
		local texts = {}
		for i = 1, count do texts[i] = "char const *" end
		lines[#lines + 1] = "    " .. cpp_name .. "(" .. table.concat(texts, ",") .. ")\n"
	end
	return table.concat(lines)
end

check.cases({
	{ name = "log none", call = function() vx.log() end, message = overload_message("log", "vx::log", { 3, 2, 1 }) },
	{ name = "log four", call = function() vx.log("a", "b", "c", "d") end,
		message = overload_message("log", "vx::log", { 3, 2, 1 }) },
	{ name = "warn three", call = function() vx.warn("a", "b", "c") end,
		message = overload_message("warn", "vx::warn", { 2, 1 }) },
	{ name = "log_error none", call = function() vx.log_error() end,
		message = overload_message("log_error", "vx::error", { 2, 1 }) },
	{ name = "log table", call = function() vx.log({}) end,
		message = "Error in vx::log (arg 1), expected 'char const *' got 'table'" },
	{ name = "log prefix boolean", call = function() vx.log("a", true) end,
		message = "Error in vx::log (arg 2), expected 'char const *' got 'boolean'" },
	{ name = "log_error details table", call = function() vx.log_error("a", {}) end,
		message = "Error in vx::error (arg 2), expected 'char const *' got 'table'" },
	{ name = "mask string", call = function() vx.SetDefaultLogOutputLevelMask("x") end,
		message = "Error in vx::SetDefaultLogOutputLevelMask (arg 1), expected 'vx::LogLevel' got 'string'" },
	{ name = "mask count", call = function() vx.SetDefaultLogOutputLevelMask() end,
		message = "Error in vx::SetDefaultLogOutputLevelMask expected 1..1 args, got 0" },
	{ name = "detailed number", call = function() vx.SetDefaultLogOutputIsDetailed(1) end,
		message = "Error in vx::SetDefaultLogOutputIsDetailed (arg 1), expected 'bool' got 'number'" },
	{ name = "detailed nil", call = function() vx.SetDefaultLogOutputIsDetailed(nil) end,
		message = "Error in vx::SetDefaultLogOutputIsDetailed (arg 1), expected 'bool' got 'nil'" },
	{ name = "FlushLog count", call = function() vx.FlushLog(1) end,
		message = "Error in vx::FlushLog expected 0..0 args, got 1" },
}, function(case) check.raises_exactly(case.message, case.call) end)
print("the log functions are bound")
