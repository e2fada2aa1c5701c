// Scene scripts meeting the Lua classes of scripting: the engine environment logic scripts get as
// `engine`, a script's environment reachable only from its own machine, a system that a script of
// its own cannot close, and script errors that forget their component once it is gone.
#include "binding/runtime/results.h"
#include "binding/scene/script_types.h"
#include "binding/vx_module.h"
#include "engine/scene/nodes/node.h"
#include "engine/scene/scene.h"
#include "engine/scene_script/lua_system.h"
#include "tests/engine/foundation/recorded_log.h"
#include "tests/engine/io/memory_files.h"
#include "tests/engine/scene/scene_doubles.h"
#include "tests/engine/scene_script/lua/prepare_lua_scripts.h"
#include "tests/engine/scene_script/script_values.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vx::script {
namespace {

using core::LogicScript;
using core::Script;
using vx::test::IntOf;

// Stores a copy of every error signalled, so a test can look at it after the script that caused it
// has finished or gone.
struct KeptErrors {
	std::vector<core::ScriptError> errors;
	void On(core::ScriptError error) { errors.push_back(error); }
};

// Empty values and other types count as false, so a global the chunk never set fails an
// EXPECT_TRUE instead of being read as a bool.
bool BoolOf(const TypeValue &value) {
	return !value.IsEmpty() && value.GetType() == vx::TypeOf<bool>() && *value.Get<bool>();
}

class ScriptsInLua : public ::testing::Test {
protected:
	static void SetUpTestSuite() { vx::test::PrepareLuaScripts(); }
	void SetUp() override {
		// The three null pointers are what scripts later see as nil from the environment's
		// getters. The delta of 0.25 is exact in binary, so the tests can compare it with
		// equality.
		environment = new core::ScriptEngineEnv(nullptr, nullptr, nullptr);
		environment->SetClockDelta(0.25f);
		system = new LuaSystem(environment.get(), 2);
		ASSERT_TRUE(system->Open());
		// Connected before any script starts, so errors raised while a chunk loads or sets up are
		// kept too.
		system->GetScriptErrorSignal().Connect(&kept, &KeptErrors::On);
		scene = new core::Scene;
		scene->AddSystem(system.get());
		// The master is a Lua machine outside the system, so the engine module has to be bound to
		// it here by hand.
		ASSERT_TRUE(master.Open());
		ASSERT_TRUE(BindEngineModule(master.GetState()));
	}
	void TearDown() override {
		// The master closes first, letting go of what its globals still hold while the scene and
		// the system exist.
		master.Close();
		scene->Dispose();
		system->Close();
	}

	// A logic script of that source on a new node, on that machine, instantiated as the init task
	// does it.
	shared_ptr<LogicScript> Start(const char *name, const char *source, uint8_t machine = 0) {
		const std::string path = std::string(name) + ".lua";
		files.Put(path.c_str(), source);
		shared_ptr<core::Node> node(new core::Node(name));
		shared_ptr<LogicScript> script(new LogicScript(path.c_str()));
		node->AddComponent(script.get());
		scene->AddNode(node.get());
		vx::test::CommitNow(*scene);
		// The entries the commit queued are dropped on purpose: the script is instantiated just
		// below on the machine the caller chose, and must not be started from the list as well.
		system->TakeSystemPending();
		LuaVM &vm = system->GetLogicContext(machine).machine;
		vm.Lock();
		LuaSystem::InstantiateScript(*system, vm, script.get(), uint16_t(machine * 256));
		vm.Unlock();
		// The caller gets a share in the script. A test that ignores the result leaves the scene
		// as its only holder.
		return script;
	}
	// Runs code in the master machine with the script as the global `script`.
	bool RunWith(Script *script, const char *code) {
		lua_State *L = master.GetState();
		// Pushed through its Component base, yet the chunks call script methods such as
		// BlockingGet on it.
		binding::PushObject(L, static_cast<core::Component *>(script), binding::Ownership::Auto);
		lua_setglobal(L, "script");
		return master.Execute(code, "test");
	}

	vx::test::RecordedLog log;
	vx::test::MemoryFiles files;
	shared_ptr<core::ScriptEngineEnv> environment;
	shared_ptr<LuaSystem> system;
	shared_ptr<core::Scene> scene;
	LuaVM master{"script|Test"};
	KeptErrors kept;
};

TEST_F(ScriptsInLua, LogicScriptsReachTheEngineEnvironmentAsAClass) {
	shared_ptr<LogicScript> script = Start("engine_user", "delta = engine:GetClockDelta()\n"
	                                                      "fronts = engine:GetRendererAsync() == nil and\n"
	                                                      "    engine:GetRenderSystemAsync() == nil and\n"
	                                                      "    engine:GetMixerAsync() == nil\n");
	// The state is checked before any value, and the logged errors are printed with it, so a chunk
	// that failed to run is reported as that and not as a missing global.
	ASSERT_EQ(script->GetScriptState(), core::Ready) << ::testing::PrintToString(log.Take("error"));
	const TypeValue delta = script->BlockingGet("delta");
	ASSERT_EQ(delta.GetType(), vx::TypeOf<float>());
	EXPECT_EQ(*delta.Get<float>(), 0.25f);
	EXPECT_TRUE(BoolOf(script->BlockingGet("fronts")));
	// The same object is fetched through the script into the master, where it must arrive as the
	// class and answer with the same delta.
	ASSERT_TRUE(RunWith(script.get(), "local e = script:BlockingGet('engine')\n"
	                                  "assert(swig_type(e) == 'vx::core::ScriptEngineEnv *', swig_type(e))\n"
	                                  "assert(e:GetClockDelta() == 0.25)"))
	    << master.GetLastError();
}

TEST_F(ScriptsInLua, AnEnvironmentIsGivenOnlyInItsOwnMachine) {
	shared_ptr<LogicScript> first =
	    Start("first", "own = this:GetComponent('LogicScript'):GetEnv() == _G\n"
	                   "function Peek(node) return node:GetComponent('LogicScript'):GetEnv() end\n");
	// Inside the chunk _G is the script's own environment, so GetEnv called on its own machine
	// must return that very table.
	EXPECT_TRUE(BoolOf(first->BlockingGet("own")));
	// From a script of another machine, and from the master, nothing.
	shared_ptr<LogicScript> second = Start("second",
	                                       "other = this:GetScene():GetNode('first'):GetComponent('LogicScript')\n"
	                                       "seen = other:GetEnv() == nil\n",
	                                       1);
	EXPECT_TRUE(BoolOf(second->BlockingGet("seen")));
	// select('#') counts the values returned, so 0 means that not even a nil comes back. The
	// comparison with nil in the second script could not tell the two apart.
	ASSERT_TRUE(RunWith(first.get(), "assert(select('#', script:GetEnv()) == 0)")) << master.GetLastError();
}

TEST_F(ScriptsInLua, AScriptCannotCloseItsOwnSystem) {
	shared_ptr<LogicScript> script =
	    Start("closer", "function Setup() this:GetScene():GetSystem('Script'):Close() end\n");
	// Setup runs during the instantiation in Start, so the refused Close has already arrived as a
	// script error by now.
	ASSERT_EQ(kept.errors.size(), 1u);
	EXPECT_NE(std::string(kept.errors[0].error.text()).find("a script of the system is running"), std::string::npos)
	    << kept.errors[0].error.text();
	EXPECT_TRUE(system->IsOpen());
	// From outside its scripts, Close works.
	lua_State *L = master.GetState();
	binding::PushObject(L, static_cast<core::SceneSystem *>(system.get()), binding::Ownership::Auto);
	lua_setglobal(L, "system");
	ASSERT_TRUE(master.Execute("system:Close()", "test")) << master.GetLastError();
	// TearDown calls Close once more after this, so closing a system that is already closed has to
	// be harmless.
	EXPECT_FALSE(system->IsOpen());
}

TEST_F(ScriptsInLua, ValuesOfARunningScriptFromLua) {
	shared_ptr<LogicScript> script = Start("values", "speed = 10 --> float\nbag = {}\n");
	// bag carries no "-->" note, so it is a global of the script but not a parameter, and the list
	// holds speed alone.
	ASSERT_TRUE(RunWith(script.get(), "assert(script:BlockingGet('speed') == 10)\n"
	                                  "assert(script:BlockingGet('bag') == nil, 'a table has no engine value')\n"
	                                  "assert(script:BlockingGet('nothing') == nil)\n"
	                                  "local p = script:GetParameters()\n"
	                                  "assert(#p == 1 and p[1]:GetName() == 'speed' and p[1]:GetType() == 'float')\n"
	                                  "script:Set('speed', 12.5)"))
	    << master.GetLastError();
	// The value given to Set from Lua is read back only after a commit. It went in as 12.5, so it
	// returns as a float where the chunk had the integer 10.
	vx::test::CommitNow(*scene);
	const TypeValue speed = script->BlockingGet("speed");
	ASSERT_EQ(speed.GetType(), vx::TypeOf<float>());
	EXPECT_EQ(*speed.Get<float>(), 12.5f);
}

TEST_F(ScriptsInLua, AKeptErrorForgetsItsComponent) {
	// Only the scene holds the script.
	Start("failing", "error_here(");
	// The source ends in an open call, so it never compiles; that gives exactly one error, and it
	// names the file.
	ASSERT_EQ(kept.errors.size(), 1u);
	lua_State *L = master.GetState();
	// The error is copied to the heap and handed to Lua as its owner. Once the C++ list is cleared
	// below, this copy is the one the test goes on with.
	binding::PushObject(L, new core::ScriptError(kept.errors[0]), binding::Ownership::Owned);
	lua_setglobal(L, "kept");
	kept.errors.clear();
	ASSERT_TRUE(master.Execute("assert(swig_type(kept:GetComponent()) == 'vx::core::LogicScript *')\n"
	                           "assert(kept:GetError():find('failing.lua'))",
	                           "test"))
	    << master.GetLastError();
	// The scene drops the node and its script; the box GetComponent gave goes with the collector.
	ASSERT_TRUE(master.Execute("collectgarbage()", "test"));
	core::Node *node = scene->GetNode("failing", nullptr);
	ASSERT_NE(node, nullptr);
	scene->RemoveNode(node);
	vx::test::CommitNow(*scene);
	// Pending entries hold their components, so the ones left by the removal are discarded;
	// otherwise the script would stay alive and the kept error would still find it.
	system->TakeSystemPending();
	ASSERT_TRUE(master.Execute("assert(kept:GetComponent() == nil)", "test")) << master.GetLastError();
}

} // namespace
} // namespace vx::script
