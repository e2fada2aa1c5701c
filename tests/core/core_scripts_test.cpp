// The scripts of the core archive, run in an engine Lua machine once the archive is mounted.
#include "engine/foundation/log.h"
#include "engine/io/core_resources.h"
#include "engine/io/filesystem.h"
#include "engine/reflection/basic_types.h"
#include "engine/reflection/type_registry.h"
#include "engine/script/lua_vm.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

using vx::script::LuaVM;

// Runs Lua snippets against the scripts of the core archive, each test in a fresh Lua machine with
// its own filesystem. The suite first sets the search paths, the log and the basic types; SetUp
// then installs the filesystem and opens the machine. A test mounts the archive and loads what it
// needs, and Run turns a Lua error, a failed assert included, into a test failure.
class CoreScriptsTest : public testing::Test {
protected:
	static void SetUpTestSuite() {
		// Only the core archive may supply LuaSocket's modules, not copies installed on the host.
		setenv("LUA_PATH", "./?.lua", 1);
		// Lua reads both variables when its package library opens, so they are set before a
		// machine is. Neither holds ';;', which would splice the default paths back in.
		setenv("LUA_CPATH", "./?.so", 1);
		vx::SetLogSystem(new vx::log_system);
		vx::RegisterBasicTypes(vx::GetTypeRegistry());
	}
	void SetUp() override {
		vx::SetFilesystem(&filesystem);
		ASSERT_TRUE(vm.Open());
	}
	void TearDown() override {
		// The machine closes while its filesystem is still installed; the global pointer is
		// cleared before that member is destroyed.
		vm.Close();
		vx::SetFilesystem(nullptr);
	}
	// Runs code that must succeed.
	void Run(const std::string &code) { ASSERT_TRUE(vm.Execute(code.c_str(), "test")) << vm.GetLastError(); }

	vx::io::Filesystem filesystem;
	LuaVM vm{"script|Test"};
};

TEST_F(CoreScriptsTest, LuaSocketModulesLoadOnlyOnceTheCoreArchiveIsMounted) {
	// A failed require leaves nothing in package.loaded, so the same machine searches again after
	// the mount.
	for (const char *module : {"socket", "socket.http", "mime"})
		EXPECT_FALSE(vm.Execute((std::string("require('") + module + "')").c_str(), "test")) << module;

	ASSERT_TRUE(vx::MountInternalCoreResources());
	Run("local socket = require('socket') assert(type(socket.gettime) == 'function')");
	Run("local http = require('socket.http') assert(type(http.request) == 'function')");
	Run("assert(require('socket.url').escape('a b') == 'a%20b')");
	Run("assert(require('mime').b64('hi') == 'aGk=')");
	Run("assert(require('ltn12').sink ~= nil)");
}

TEST_F(CoreScriptsTest, MathHelpers) {
	ASSERT_TRUE(vx::MountInternalCoreResources());
	Run("dofile('@core/lua/math_common.lua')");
	// The comparison can be exact because these values are binary fractions. RangeAdjust(15, 0,
	// 10, 100, 200) lies 1.5 ranges along, 100 + 1.5 * 100 = 250, where the clamped form stops at
	// 200.
	Run(R"(
		local cases = {
			{ Lerp(2, 4, 0), 2 }, { Lerp(2, 4, 1), 4 }, { Lerp(2, 4, 0.5), 3 }, { Lerp(2, 4, 2), 6 },
			{ InverseLerp(2, 4, 3), 0.5 }, { InverseLerp(4, 2, 3.5), 0.25 }, { InverseLerp(1, 1, 5), 0 },
			{ Clamp(5, 0, 1), 1 }, { Clamp(-5, 0, 1), 0 }, { Clamp(0.5, 0, 1), 0.5 },
			{ RangeAdjust(5, 0, 10, 100, 200), 150 }, { RangeAdjust(15, 0, 10, 100, 200), 250 },
			{ RangeAdjust(5, 0, 10, 1, -1), 0 },
			{ RangeAdjustClamped(15, 0, 10, 100, 200), 200 }, { RangeAdjustClamped(-5, 0, 10, 100, 200), 100 },
		}
		for i, c in ipairs(cases) do
			assert(c[1] == c[2], 'case ' .. i .. ': ' .. tostring(c[1]) .. ' ~= ' .. tostring(c[2]))
		end
	)");
}

TEST_F(CoreScriptsTest, OptionParser) {
	ASSERT_TRUE(vx::MountInternalCoreResources());
	Run("dofile('@core/lua/getopt_alt.lua')");
	// pairs has no fixed order, so show sorts the options. In 'vxo:' the colon gives o an
	// argument, attached or in the next word; the first operand, '-' included, ends the options.
	Run(R"(
		local function show(options, operands)
			if not options then return 'error: ' .. operands end
			local keys = {}
			for k, v in pairs(options) do keys[#keys + 1] = k .. '=' .. tostring(v) end
			table.sort(keys)
			return table.concat(keys, ',') .. ' | ' .. table.concat(operands, ',')
		end
		local cases = {
			{ {}, ' | ' },
			{ { '-v', 'file' }, 'v=true | file' },
			{ { '-vx', 'a', 'b' }, 'v=true,x=true | a,b' },
			{ { '-o', 'out', 'in' }, 'o=out | in' },
			{ { '-oout', '-v' }, 'o=out,v=true | ' },
			{ { '-vo', 'out' }, 'o=out,v=true | ' },
			{ { '--', '-v' }, ' | -v' },
			{ { 'file', '-v' }, ' | file,-v' },
			{ { '-', '-v' }, ' | -,-v' },
			{ { '-q' }, 'error: unknown option -q' },
			{ { '-o' }, 'error: option -o requires an argument' },
		}
		for i, c in ipairs(cases) do
			local got = show(getopt(c[1], 'vxo:'))
			assert(got == c[2], 'case ' .. i .. ': ' .. got)
		end
	)");
}

} // namespace
