-- The process functions: processor counts, Sleep, version strings, the clock text of a time, the
-- text test, crash settings and shared-object tracking, with their argument errors.
local check = require("support.assertions")

local threads, cores = vx.get_system_thread_count(), vx.get_system_core_count()
assert(threads >= 1 and threads == math.floor(threads), "thread count " .. tostring(threads))
assert(cores >= 1 and cores <= threads, "core count " .. tostring(cores))

check.equal(vx.get_version_string(), "0.9.8", "version")
local sha = vx.get_build_sha()
assert(type(sha) == "string" and #sha == 40 and sha:match("^%x+$"), "build revision " .. tostring(sha))

check.equal(select("#", vx.Sleep(0)), 0, "Sleep returns nothing")
check.succeeds(vx.Sleep, -5) -- a negative count does not wait
check.succeeds(vx.Sleep, 1.9)

check.cases({
	{ vx.time(65.5), "00:01:05:500" },
	{ vx.time(0), "00:00:00:000" },
	{ vx.time(3600 * 61 + 2, 7000000), "61:00:02:007" }, -- hours are not wrapped
}, function(case) check.equal(vx.to_string(case[1]), case[2], "to_string") end)

check.cases({
	{ "abc", "abc_suffixed" }, { 12, "12_suffixed" }, { nil, "_suffixed" }, { {}, "_suffixed" },
	{ vx.time(), "_suffixed" }, { "", "_suffixed" }, { "a\0b", "a\0b_suffixed" },
}, function(case) check.equal(vx.UnitTestSuffixVXString(case[1]), case[2], "suffixed") end)

-- Crash settings are plain stores: only their arguments are checked.
check.cases({
	{ vx.EnableCrashHandlerFiles, 2, false, false }, { vx.SetCrashDumpFilename, 1, "dump.bin" },
	{ vx.SetCrashDumpFilename, 1, nil }, { vx.SetCrashReportFilename, 1, "report.txt" },
	{ vx.SetCrashReportFilename, 1, nil },
	{ vx.StartTrackingSharedObject, 1, nil }, { vx.StopTrackingSharedObject, 1, nil },
	{ vx.LogSharedObjectReferences, 2, nil, nil }, { vx.LogSharedObjectReferences, 2, nil, "why" },
}, function(case) check.equal(select("#", check.succeeds(case[1], unpack(case, 3, 2 + case[2]))), 0) end)

check.cases({
	{ name = "thread count", call = function() vx.get_system_thread_count(1) end,
		message = "Error in vx::get_system_thread_count expected 0..0 args, got 1" },
	{ name = "core count", call = function() vx.get_system_core_count(1) end,
		message = "Error in vx::get_system_core_count expected 0..0 args, got 1" },
	{ name = "Sleep count", call = function() vx.Sleep() end, message = "Error in Sleep expected 1..1 args, got 0" },
	{ name = "Sleep string", call = function() vx.Sleep("x") end,
		message = "Error in Sleep (arg 1), expected 'int' got 'string'" },
	{ name = "suffix count", call = function() vx.UnitTestSuffixVXString() end,
		message = "Error in vx::UnitTestSuffixVXString expected 1..1 args, got 0" },
	{ name = "to_string count", call = function() vx.to_string() end,
		message = "Error in vx::to_string expected 1..1 args, got 0" },
	{ name = "to_string nil", call = function() vx.to_string(nil) end,
		message = "Error in vx::to_string (arg 1), expected 'vx::time const &' got 'nil'" },
	{ name = "to_string number", call = function() vx.to_string(1) end,
		message = "Error in vx::to_string (arg 1), expected 'vx::time const &' got 'number'" },
	{ name = "to_string other class", call = function() vx.to_string(vx.Clock()) end,
		message = "Error in to_string (arg 1), expected 'vx::time *' got 'vx::Clock *'" },
	{ name = "version count", call = function() vx.get_version_string(1) end,
		message = "Error in vx::get_version_string expected 0..0 args, got 1" },
	{ name = "crash files number", call = function() vx.EnableCrashHandlerFiles(1, false) end,
		message = "Error in vx::EnableCrashHandlerFiles (arg 1), expected 'bool' got 'number'" },
	{ name = "crash files nil", call = function() vx.EnableCrashHandlerFiles(true, nil) end,
		message = "Error in vx::EnableCrashHandlerFiles (arg 2), expected 'bool' got 'nil'" },
	{ name = "dump name table", call = function() vx.SetCrashDumpFilename({}) end,
		message = "Error in vx::SetCrashDumpFilename (arg 1), expected 'char const *' got 'table'" },
	{ name = "tracking number", call = function() vx.StartTrackingSharedObject(5) end,
		message = "Error in vx::StartTrackingSharedObject (arg 1), expected 'vx::shared_object const *' got 'number'" },
	{ name = "tracking other class", call = function() vx.StopTrackingSharedObject(vx.time()) end,
		message = "Error in StopTrackingSharedObject (arg 1), expected 'vx::shared_object *' got 'vx::time *'" },
	{ name = "references other class", call = function() vx.LogSharedObjectReferences(vx.Clock(), "x") end,
		message = "Error in LogSharedObjectReferences (arg 1), expected 'vx::shared_object *' got 'vx::Clock *'" },
	{ name = "references text", call = function() vx.LogSharedObjectReferences(nil, {}) end,
		message = "Error in vx::LogSharedObjectReferences (arg 2), expected 'char const *' got 'table'" },
}, function(case) check.raises_exactly(case.message, case.call) end)
print("the system functions are bound")
