#include "engine/script/lua_vm.h"

#include "binding/runtime/script_value_conversion.h"
#include "engine/foundation/log.h"
#include "engine/io/filesystem.h"
#include "engine/io/memory_driver.h"
#include "engine/reflection/basic_types.h"
#include "engine/reflection/type_registry.h"
#include "tests/engine/foundation/recorded_log.h"

#include <gtest/gtest.h>
#include <lua.hpp>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

using vx::script::LuaVM;
using vx::script::Object;

struct ErrorRecord {
	std::vector<std::string> texts;
	std::vector<void *> contexts;
	void OnError(vx::script::VM &, const char *text, void *context) {
		texts.push_back(text);
		contexts.push_back(context);
	}
};

class LuaVMTest : public testing::Test {
protected:
	static void SetUpTestSuite() {
		// Kept for the whole run, like the process log.
		recorded = new vx::test::RecordedLog;
		vx::script::InstallScriptValueConversion();
		vx::RegisterBasicTypes(vx::GetTypeRegistry());
		vx::SetFilesystem(new vx::io::Filesystem);
	}

	void SetUp() override {
		recorded->Take();
		ASSERT_TRUE(vm.Open());
		vm.error_signal.Connect(&errors, &ErrorRecord::OnError);
	}
	void TearDown() override {
		vm.error_signal.DisconnectAll();
		vm.Close();
	}

	// Runs code that must succeed.
	void Run(const char *code) { ASSERT_TRUE(vm.Execute(code, "test")) << vm.GetLastError(); }

	static inline vx::test::RecordedLog *recorded = nullptr;
	LuaVM vm{"script|Test"};
	ErrorRecord errors;
};

TEST_F(LuaVMTest, PrintLogsStringsAndNumbersUnderTheMachineName) {
	Run("print(1, nil, 'a', true, 2.5, {}, print)");
	Run("coroutine.wrap(function() print('from a coroutine') end)()");
	EXPECT_EQ(recorded->Take(), (std::vector<std::string>{"script|Test|1a2.5", "script|Test|from a coroutine"}));
}

TEST_F(LuaVMTest, ErrorsAreLoggedAndSignalledWithTheTraceback) {
	int context = 0;
	EXPECT_FALSE(vm.Execute("local x = 1\nerror('boom')", "chunk", &context));
	ASSERT_EQ(errors.texts.size(), 1u);
	EXPECT_EQ(errors.texts[0], vm.GetLastError());
	EXPECT_EQ(errors.contexts[0], &context);
	const std::string text = vm.GetLastError();
	EXPECT_EQ(text.rfind("On VM script|Test - [string \"chunk\"]:2: boom", 0), 0u) << text;
	EXPECT_NE(text.find("stack traceback:"), std::string::npos);
	EXPECT_EQ(recorded->Take(), std::vector<std::string>{"error|" + text});

	// A compile error travels the same way; a non-string error object gives an empty text.
	EXPECT_FALSE(vm.Execute("x = = 1", "bad"));
	EXPECT_NE(std::string(vm.GetLastError()).find("unexpected symbol"), std::string::npos);
	EXPECT_FALSE(vm.Execute("error({})", "table"));
	EXPECT_STREQ(vm.GetLastError(), "On VM script|Test - ");
	// The stack is left as it was found.
	EXPECT_EQ(lua_gettop(vm.GetState()), 0);
}

TEST_F(LuaVMTest, ExecuteSurvivesAMissingTracebackAndKeepsTheStackBalanced) {
	Run("debug = nil");
	EXPECT_FALSE(vm.Execute("error('still reported')"));
	EXPECT_NE(std::string(vm.GetLastError()).find("still reported"), std::string::npos);
	Run("return 1, 2, 3");
	EXPECT_EQ(lua_gettop(vm.GetState()), 0);
}

TEST_F(LuaVMTest, StatesCarryTheLuaSocketCoresAndTheEnginePackagePath) {
	Run("assert(package.loaded['socket.core'] and package.loaded['mime.core'])");
	Run("assert(package.path:sub(-25) == ';@core/lua/packages/?.lua', package.path)");
	Run("assert(package.loaders[3] ~= nil and #package.loaders == 4)");
}

TEST_F(LuaVMTest, DofileAndRequireReadThroughTheEngineFilesystem) {
	vx::shared_ptr<vx::io::Memory> memory(new vx::io::Memory);
	ASSERT_TRUE(vx::GetFilesystem()->Mount(memory.get(), "@core/"));
	vx::io::Filesystem &files = *vx::GetFilesystem();
	ASSERT_TRUE(files.StringToFile("@core/lua/packages/engine.mod.lua", "return { answer = 42, name = ... }"));
	ASSERT_TRUE(files.StringToFile("@core/script.lua", "ran_script = (ran_script or 0) + 1 return 'ignored'"));
	ASSERT_TRUE(files.StringToFile("@core/broken.lua", "x = = 1"));
	ASSERT_TRUE(files.StringToFile("@core/fails.lua", "error('inside')"));

	// The module name keeps its dots: "engine.mod" is the file engine.mod.lua.
	Run("local m = require('engine.mod') assert(m.answer == 42 and m.name == 'engine.mod')");
	Run("assert(select('#', dofile('@core/script.lua')) == 0) assert(ran_script == 1)");

	struct Case {
		const char *code;
		const char *message;
	} cases[] = {
	    {"dofile('@core/missing.lua')", "[string \"test\"]:1: file '@core/missing.lua' not found"},
	    {"dofile('@core/broken.lua')", "[string \"test\"]:1: failed to load '@core/broken.lua' buffer"},
	    // Lua shows a chunk named "@path" as the file path.
	    {"dofile('@core/fails.lua')", "core/fails.lua:1: inside"},
	};
	for (const Case &c : cases) {
		EXPECT_FALSE(vm.Execute(c.code, "test"));
		EXPECT_NE(std::string(vm.GetLastError()).find(c.message), std::string::npos) << c.code << "\n"
		                                                                             << vm.GetLastError();
	}
	vx::GetFilesystem()->Unmount(memory.get());
	EXPECT_FALSE(vm.Execute("require('engine.other')"));
}

TEST_F(LuaVMTest, IndexedAccessIsRawAndNamedAccessUsesMetamethods) {
	Run("proxy = setmetatable({}, { __index = function(t, k) return 'meta' end })");
	Object proxy = vm.Get("proxy");
	ASSERT_TRUE(proxy.IsValid());
	EXPECT_TRUE(vm.Get(1, proxy).IsNull());
	EXPECT_EQ(vm.GetValue("anything", &proxy).GetType(), vx::TypeOf<vx::string>());

	Object table = vm.CreateTable();
	EXPECT_TRUE(vm.SetValue(2, vx::TypeValue(vx::TypeOf<int>(), &(const int &)7), table));
	EXPECT_TRUE(vm.Set("t", table));
	Run("assert(t[2] == 7)");

	// A failing metamethod is a failed access, not the end of the process.
	Run("strict = setmetatable({}, { __index = function() error('no') end, __newindex = function() error('no') end })");
	Object strict = vm.Get("strict");
	EXPECT_FALSE(vm.Get("x", &strict).IsValid());
	EXPECT_FALSE(vm.Set("x", vm.CreateNull(), &strict));
	// Access to something that is not a table.
	Object number = vm.Get("math");
	Object not_table = vm.Get("pi", &number);
	EXPECT_FALSE(vm.Get(1, not_table).IsValid());
	Object empty;
	EXPECT_FALSE(vm.Get("x", &empty).IsValid());
	EXPECT_FALSE(vm.Set(1, vm.CreateNull(), empty));
	EXPECT_EQ(lua_gettop(vm.GetState()), 0);
}

TEST_F(LuaVMTest, CallPassesArgumentsAndTakesTheFirstResult) {
	Run("function add(a, b) return a + b, 'second' end function fail() error('called') end");
	Object arguments[] = {vm.CreateValue(vx::TypeValue(vx::TypeOf<int>(), &(const int &)2)),
	                      vm.CreateValue(vx::TypeValue(vx::TypeOf<float>(), &(const float &)0.5f))};
	Object result;
	ASSERT_TRUE(vm.Call(vm.Get("add"), 2, arguments, &result));
	vx::TypeValue sum = vm.GetValue(result);
	ASSERT_EQ(sum.GetType(), vx::TypeOf<float>());
	EXPECT_EQ(*sum.Get<float>(), 2.5f);

	int context = 0;
	EXPECT_FALSE(vm.Call(vm.Get("fail"), 0, nullptr, nullptr, &context));
	ASSERT_EQ(errors.contexts.size(), 1u);
	EXPECT_EQ(errors.contexts[0], &context);

	// A null function is refused without an error.
	Object null = vm.CreateNull();
	EXPECT_TRUE(null.IsValid());
	EXPECT_TRUE(null.IsNull());
	EXPECT_FALSE(vm.Call(null, 0, nullptr));
	EXPECT_EQ(errors.texts.size(), 1u);
}

TEST_F(LuaVMTest, EnvironmentDescribesTheInterpreter) {
	EXPECT_STREQ(vm.GetImplementationName(), "Lua 5.1.4");
	Object environment = vm.CreateEnvironment();
	vx::TypeValue version = vm.GetValue("interpreter_version", &environment);
	ASSERT_EQ(version.GetType(), vx::TypeOf<int>());
	EXPECT_EQ(*version.Get<int>(), 501);
	vx::TypeValue name = vm.GetValue("interpreter_name", &environment);
	ASSERT_EQ(name.GetType(), vx::TypeOf<vx::string>());
	EXPECT_STREQ(name.Get<vx::string>()->c_str(), "Lua 5.1.4");
	EXPECT_TRUE(vm.GetValue(Object()).IsEmpty());
}

TEST_F(LuaVMTest, ValuesThatCannotBeConvertedAreNotStored) {
	// An array type has no bound class here.
	vx::RegisterBasicArrayTypes(vx::GetTypeRegistry());
	const vx::array<int> numbers;
	const vx::TypeValue unbound(vx::GetTypeRegistry().FindType("vx::array<int>"), &numbers);
	ASSERT_FALSE(unbound.IsEmpty());
	EXPECT_TRUE(vm.CreateValue(unbound).IsEmpty());
	EXPECT_FALSE(vm.SetValue("stored", unbound));
	EXPECT_FALSE(vm.SetValue("stored", vx::TypeValue()));
	Run("assert(stored == nil)");
	EXPECT_EQ(lua_gettop(vm.GetState()), 0);
}

TEST_F(LuaVMTest, HandlesOutliveTheirStateHarmlessly) {
	Object kept = vm.CreateTable();
	vm.Close();
	// A new state may reuse the old address: the old handle must not touch it.
	ASSERT_TRUE(vm.Open());
	Object fresh = vm.CreateTable();
	EXPECT_FALSE(vm.PushObject(kept));
	EXPECT_TRUE(vm.GetValue(kept).IsEmpty());
	kept = Object();
	EXPECT_TRUE(vm.PushObject(fresh));
	lua_pop(vm.GetState(), 1);
}

// A short chunk under a time limit. A loaded machine may stall the thread past the limit even in
// this loop, so it gets a few tries: only a machine that keeps stopping it is broken.
bool RunsAShortChunk(LuaVM &vm) {
	for (int attempt = 0; attempt < 5; ++attempt)
		if (vm.Execute("local s = 0 for i = 1, 1000 do s = s + i end assert(s == 500500)"))
			return true;
	return false;
}

TEST(LuaVMTimeLimit, StopsLongRunsOnlyInMachinesWithALimit) {
	LuaVM limited("limited");
	ASSERT_TRUE(limited.Open());
	limited.SetExecutionTimeLimit(100);
	EXPECT_FALSE(limited.Execute("local i = 0 while true do i = i + 1 end", "loop"));
	const std::string text = limited.GetLastError();
	EXPECT_NE(text.find("Execution stuck at line 1 for "), std::string::npos) << text;
	EXPECT_NE(text.find("ms, script has been forcefully stopped."), std::string::npos) << text;
	// The limit counts from each entry into the machine.
	EXPECT_TRUE(RunsAShortChunk(limited)) << limited.GetLastError();
	limited.Close();

	LuaVM master("master");
	ASSERT_TRUE(master.Open());
	EXPECT_EQ(master.GetExecutionTimeLimit(), 1000u);
	// Without a hook, a run longer than the default limit of one second still completes.
	EXPECT_TRUE(master.Execute("local t = os.clock() while os.clock() - t < 1.2 do end"));
	master.Close();
}

TEST_F(LuaVMTest, XpcallKeepsItsHandlerResultsAndArguments) {
	Run("local ok, m = xpcall(function(a, b) error(a .. b, 0) end, function(m) return 'handled ' .. m end, 'x', 'y')"
	    "assert(not ok and m == 'handled xy', m)"
	    "assert(select('#', xpcall(function() return 1, 2, 3 end, print)) == 4)"
	    "local ok2, m2 = xpcall(error, 42) assert(not ok2)"
	    "assert(not pcall(xpcall, print))");
}

// Ways a script could try to outrun its limit: each must still end in an error, and the machine
// must run normally afterwards.
TEST(LuaVMTimeLimit, CannotBeEscapedFromTheScript) {
	const char *escapes[] = {
	    "while true do pcall(function() while true do end end) end",
	    "while true do xpcall(function() while true do end end, function() while true do end end) end",
	    "while true do coroutine.resume(coroutine.create(function() while true do end end)) end",
	    "while true do pcall(error, 'again') end",
	    "pcall(jit.on) while true do end",
	    "pcall(debug.sethook) while true do end",
	    "local sethook = debug.sethook pcall(sethook, function() end, '', 0) while true do end",
	    "pcall(function() getmetatable(newproxy(true)).__gc = function() while true do end end end)"
	    " while true do collectgarbage() end",
	};
	LuaVM limited("limited");
	limited.SetExecutionTimeLimit(20);
	ASSERT_TRUE(limited.Open());
	for (const char *code : escapes) {
		EXPECT_FALSE(limited.Execute(code, "escape")) << code;
		EXPECT_NE(std::string(limited.GetLastError()).find("forcefully stopped"), std::string::npos)
		    << code << ": " << limited.GetLastError();
		EXPECT_TRUE(RunsAShortChunk(limited)) << code << ": " << limited.GetLastError();
	}
	// The library functions say why they refuse.
	for (const char *call : {"jit.on()", "debug.sethook()", "newproxy(true)", "require('ffi')"}) {
		EXPECT_FALSE(limited.Execute(call, "refused"));
		EXPECT_NE(std::string(limited.GetLastError()).find("is not available under an execution-time limit"),
		          std::string::npos)
		    << limited.GetLastError();
	}
	limited.Close();
	// Without a limit the same functions work.
	LuaVM free("free");
	ASSERT_TRUE(free.Open());
	EXPECT_TRUE(free.Execute("assert(require('ffi').sizeof('int') == 4) assert(newproxy(true))"))
	    << free.GetLastError();
	free.Close();
}

TEST(LuaVMTimeLimit, HoldsWhenSetBeforeOpenAndAcrossReopening) {
	LuaVM limited("limited");
	limited.SetExecutionTimeLimit(20);
	EXPECT_TRUE(limited.HasExecutionTimeLimit());
	EXPECT_EQ(limited.GetExecutionTimeLimit(), 20u);
	for (int opening = 0; opening < 2; ++opening) {
		ASSERT_TRUE(limited.Open());
		EXPECT_FALSE(limited.Execute("while true do end", "loop")) << opening;
		EXPECT_NE(std::string(limited.GetLastError()).find("forcefully stopped"), std::string::npos) << opening;
		limited.Close();
	}
	LuaVM master("master");
	EXPECT_FALSE(master.HasExecutionTimeLimit());
}

// The limit times a script's runs, not the engine's own work on the state: binding the engine
// module into a reopened machine runs Lua code outside any entry, long after the last one began.
TEST(LuaVMTimeLimit, CountsFromEachEntryOrAccessAndLeavesTheEnginesOwnCodeAlone) {
	LuaVM limited("limited");
	limited.SetExecutionTimeLimit(20);
	ASSERT_TRUE(limited.Open());
	ASSERT_TRUE(limited.Execute("slow = setmetatable({}, { __index = function(t, k)"
	                            " local s = 0 for i = 1, 3000 do s = s + i end return s end })"
	                            "stuck = setmetatable({}, { __index = function() while true do end end })"));
	std::this_thread::sleep_for(std::chrono::milliseconds(60));

	lua_State *L = limited.GetState();
	ASSERT_EQ(luaL_loadstring(L, "local s = 0 for i = 1, 3000 do s = s + i end return s"), 0);
	ASSERT_EQ(lua_pcall(L, 0, 1, 0), 0) << lua_tostring(L, -1);
	EXPECT_EQ(lua_tointeger(L, -1), 4501500);
	lua_pop(L, 1);

	// A metamethod run by a named access counts from the access (a loaded machine may stall the
	// thread past the limit even here: a few tries).
	Object slow = limited.Get("slow");
	bool read = false;
	for (int attempt = 0; attempt < 5 && !read; ++attempt)
		read = limited.Get("x", &slow).IsValid();
	EXPECT_TRUE(read);
	// An endless one is still stopped, and the stop ends with the access.
	Object stuck = limited.Get("stuck");
	EXPECT_FALSE(limited.Get("x", &stuck).IsValid());
	EXPECT_FALSE(limited.IsStopping());
	ASSERT_EQ(luaL_loadstring(L, "local s = 0 for i = 1, 3000 do s = s + i end return s"), 0);
	EXPECT_EQ(lua_pcall(L, 0, 1, 0), 0) << lua_tostring(L, -1);
	lua_pop(L, 1);
	EXPECT_TRUE(RunsAShortChunk(limited)) << limited.GetLastError();
	limited.Close();
}

TEST(LuaVMExit, StopsTheChunkWithoutAnErrorAndKeepsTheCode) {
	vx::test::RecordedLog recorded;
	const struct {
		const char *code;
		int exit_code;
	} cases[] = {
	    {"os.exit(3) print('after')", 3},
	    {"os.exit()", 0},
	    {"os.exit(true)", 0},
	    {"os.exit(false)", 1},
	    {"os.exit(300)", 300},
	    {"pcall(os.exit, 5) print('after')", 5},
	    {"for i = 1, 3 do pcall(os.exit, 6) end print('after')", 6},
	    {"xpcall(os.exit, function() while true do end end, 7) print('after')", 7},
	    // The loop is compiled before the call: the stop still reaches it.
	    {"local n = 0 while true do n = n + 1 if n == 200000 then pcall(os.exit, 8) end end", 8},
	    {"coroutine.wrap(function() os.exit(9) end)() print('after')", 9},
	};
	for (const auto &c : cases) {
		LuaVM master("master");
		ASSERT_TRUE(master.Open());
		recorded.Take();
		EXPECT_FALSE(master.Execute(c.code, "exit")) << c.code;
		EXPECT_TRUE(master.IsExitRequested()) << c.code;
		EXPECT_EQ(master.GetExitCode(), c.exit_code) << c.code;
		EXPECT_EQ(recorded.Take(), std::vector<std::string>{}) << c.code;
		// The next entry runs normally and forgets the request.
		EXPECT_TRUE(master.Execute("local n = 0 for i = 1, 100000 do n = n + i end print(n)", "next")) << c.code;
		EXPECT_FALSE(master.IsExitRequested());
		master.Close();
	}
	LuaVM master("master");
	ASSERT_TRUE(master.Open());
	EXPECT_FALSE(master.Execute("os.exit('three')", "exit"));
	EXPECT_FALSE(master.IsExitRequested());
}

TEST(LuaVMBase, DefaultsOfTheInterface) {
	LuaVM unnamed;
	EXPECT_STREQ(unnamed.GetName(), "");
	EXPECT_FALSE(unnamed.Execute("return 1"));
	EXPECT_TRUE(unnamed.CreateTable().IsEmpty());
}

} // namespace
