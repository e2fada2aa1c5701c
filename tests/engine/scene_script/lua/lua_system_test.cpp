// The Lua script system's machines, the placement of scripts on them, and one script's
// instantiation and deletion as the init task does them, with the engine module bound into every
// machine and scripts read from an in-memory folder.
#include "engine/scene_script/lua_system.h"

#include "engine/foundation/processor.h"
#include "engine/io/filesystem.h"
#include "engine/io/memory_driver.h"
#include "engine/reflection/type_registry.h"
#include "engine/scene/nodes/node.h"
#include "engine/scene/scene.h"
#include "engine/task_system/task_system.h"
#include "tests/engine/foundation/recorded_log.h"
#include "tests/engine/renderer/run_on_task_worker.h"
#include "tests/engine/scene/scene_doubles.h"
#include "tests/engine/scene_script/lua/prepare_lua_scripts.h"
#include "tests/engine/scene_script/script_values.h"

#include <gtest/gtest.h>

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace vx::script {
namespace {

using core::LogicScript;
using core::Script;
using vx::test::IntOf;
using vx::test::IsNil;
using vx::test::Value;

// Collects what the script-error signal delivers. The two vectors grow together, so one index
// names the text and the script of the same error. The script pointers own nothing and are fit for
// comparison only while the test holds the script.
struct ErrorLog {
	std::vector<std::string> texts;
	std::vector<Script *> components;
	void On(core::ScriptError error) {
		texts.push_back(text_or_empty(error.error.text()));
		components.push_back(static_cast<Script *>(error.GetComponent().get()));
	}
};

// Gives each test an open system with three logic machines and a scene with two committed nodes. A
// commit through CommitNow only queues the requests to add or remove scripts; a test then takes
// them from the queue or does their work by hand with Instantiate and DeleteScript. That makes the
// state between the request and its execution visible.
class LuaScripts : public ::testing::Test {
protected:
	static void SetUpTestSuite() { vx::test::PrepareLuaScripts(); }
	void SetUp() override {
		SetFilesystem(&filesystem);
		folder = new io::Memory;
		filesystem.Mount(folder.get(), "test/");
		system = new LuaSystem(nullptr, 3);
		ASSERT_TRUE(system->Open());
		system->GetScriptErrorSignal().Connect(&errors, &ErrorLog::On);
		scene = new core::Scene;
		scene->AddSystem(system.get());
		first = new core::Node("first");
		second = new core::Node("second");
		scene->AddNode(first.get());
		scene->AddNode(second.get());
		vx::test::CommitNow(*scene);
		// Drops the lines logged during the setup, since the tests compare whole lists of log
		// lines.
		log.Take();
	}
	// Goes against the order of the setup: the scene that uses the system ends before the system
	// is closed, and the filesystem is taken away last. As the filesystem is a member of the
	// fixture, the global pointer to it must be cleared before the fixture dies.
	void TearDown() override {
		scene->Dispose();
		scene.reset();
		system->Close();
		system.reset();
		filesystem.UnmountAll();
		SetFilesystem(nullptr);
	}

	// Passes the size along, so a text with zero bytes is written whole. A failed assertion here
	// leaves this helper only, not the test that called it.
	void Write(const char *path, const std::string &text) {
		ASSERT_TRUE(filesystem.FileSave(string(path), text.data(), text.size()));
	}
	// A logic script on the node, bound to the system as the scene's commit does, not yet run.
	shared_ptr<LogicScript> Attach(core::Node *node, const char *path, bool on_master = true) {
		shared_ptr<LogicScript> script(new LogicScript(path));
		// The default keeps the script on machine 0, which is also the default of Instantiate. A
		// test that passes false here has to name the machine itself.
		script->SetRunOnMasterVM(on_master);
		if (node) {
			// Without a node the script stays unattached and nothing is committed, so no request
			// is queued for it.
			node->AddComponent(script.get());
			vx::test::CommitNow(*scene);
		}
		return script;
	}
	// What the init task does for an add request: instantiation on the script's logic machine.
	bool Instantiate(Script *script, uint8_t machine = 0) {
		// The caller holds the machine's lock for the whole instantiation. The last argument
		// carries the machine in its high byte: machine 1 gives 256, and even 255 gives 65280,
		// which still fits 16 bits.
		LuaVM &vm = system->GetLogicContext(machine).machine;
		vm.Lock();
		const bool ran = LuaSystem::InstantiateScript(*system, vm, script, uint16_t(machine * 256));
		vm.Unlock();
		return ran;
	}
	// Reads a variable from the script's own environment, under the lock of the machine it runs
	// on. A script that has not run, has failed or was deleted has no machine and yields an empty
	// value. IsNil accepts that as well, so it cannot tell such a script from an unset variable.
	TypeValue Global(Script *script, const char *name) {
		LuaVM *vm = system->GetComponentVM(script);
		if (!vm)
			return TypeValue();
		vm->Lock();
		const Object env = script->GetEnv();
		// Without the environment as second argument the machine's own globals would be searched,
		// where a script's variables do not appear.
		TypeValue value = vm->GetValue(name, &env);
		vm->Unlock();
		return value;
	}

	vx::test::RecordedLog log;
	io::Filesystem filesystem;
	shared_ptr<io::Memory> folder;
	shared_ptr<LuaSystem> system;
	shared_ptr<core::Scene> scene;
	shared_ptr<core::Node> first, second;
	ErrorLog errors;
};

TEST_F(LuaScripts, MachinesAreNamedAndOpenedOnce) {
	EXPECT_STREQ(system->GetImplementationName().text(), "Lua");
	ASSERT_EQ(system->GetLogicCount(), 3u);
	for (uint32_t i = 0; i < 3; ++i) {
		LuaVM &vm = system->GetLogicContext(i).machine;
		EXPECT_EQ(std::string(vm.GetName()), "script|Logic[" + std::to_string(i) + "]");
		EXPECT_NE(vm.GetState(), nullptr);
		EXPECT_TRUE(vm.HasExecutionTimeLimit());
		EXPECT_EQ(vm.GetExecutionTimeLimit(), 50u);
	}
	EXPECT_STREQ(system->GetRenderContext().machine.GetName(), "script|Render");
	EXPECT_TRUE(system->GetSharedTable().IsValid());
	// The engine module is in every machine.
	LuaVM &render = system->GetRenderContext().machine;
	render.Lock();
	// The check sits inside the executed text: a missing module makes the assert fail, and Execute
	// then returns false.
	EXPECT_TRUE(render.Execute("assert(vx and vx.Node)", "module"));
	render.Unlock();

	// Unopened, the system neither updates nor runs its queued calls.
	shared_ptr<LuaSystem> closed(new LuaSystem(nullptr, 1));
	shared_ptr<core::Scene> other(new core::Scene);
	other->AddSystem(closed.get());
	shared_ptr<core::Node> holder(new core::Node("holder"));
	shared_ptr<LogicScript> waiting(new LogicScript("test/x.lua"));
	// The file of this script is never written, which does not matter here, as an unopened system
	// gets no further than queueing the request.
	holder->AddComponent(waiting.get());
	other->AddNode(holder.get());
	other->UpdateAndCommitWaitAll();
	EXPECT_EQ(log.Take("error"), std::vector<std::string>{"error|Cannot update LuaSystem, Open() was not called"});
	waiting->Expose("score", Value(1));
	other->UpdateAndCommitWaitAll();
	EXPECT_TRUE(waiting->Get("score").IsEmpty()) << "the system's queue waits for Open";
	EXPECT_EQ(closed->TakeSystemPending().size(), 1u) << "the add request waits too";
	// Clears what the second update logged, so that the next check sees only the refused Open.
	log.Take();

	EXPECT_FALSE(system->Open()) << "a second Open is refused";
	EXPECT_EQ(log.Take("error"), std::vector<std::string>{"error|LuaSystem is open already: Close() it first"});
	system->Close();
	EXPECT_FALSE(system->IsOpen());
	// Leaves the system open again, because TearDown closes it once more.
	EXPECT_TRUE(system->Open()) << "open again after Close";

	// The default count: physical cores but one, at least one; the configuration is logged.
	shared_ptr<LuaSystem> plain(new LuaSystem(nullptr));
	const uint32_t cores = get_system_core_count();
	// With 8 cores this expects 7 logic machines; with 1 core the subtraction would leave none, so
	// 1 is kept.
	EXPECT_EQ(plain->GetLogicCount(), cores > 1 ? cores - 1 : 1u);
	EXPECT_EQ(log.Take("debug|LuaSystem"),
	          std::vector<std::string>{"debug|LuaSystem configuration: " + std::to_string(plain->GetLogicCount()) +
	                                   " logic + 1 render VM"});
	system->CollectGarbage();
}

TEST_F(LuaScripts, LogicScriptsArePlacedRoundRobinUnlessOnTheMaster) {
	Write("test/p.lua", "x = 1");
	shared_ptr<LogicScript> a = Attach(nullptr, "test/p.lua", false), b = Attach(nullptr, "test/p.lua"),
	                        c = Attach(nullptr, "test/p.lua", false), d = Attach(nullptr, "test/p.lua", false);
	// The scripts were made without a node and are attached together, so one commit queues four
	// requests in the order a, b, c, d.
	for (LogicScript *script : {a.get(), b.get(), c.get(), d.get()})
		first->AddComponent(script);
	vx::test::CommitNow(*scene);
	vector<LuaSystem::InitPending> pending = system->TakeSystemPending();
	ASSERT_EQ(pending.size(), 4u);
	// The indices fit a count that starts at 1 and moves on for b too: 1, 2, 3, 4 modulo the 3
	// machines gives 1, 2, 0, 1, and b's 2 gives way to the master's 0. A count that skipped b
	// would send c to machine 2.
	const uint8_t machines[] = {1, 0, 0, 1};
	for (uint32_t i = 0; i < 4; ++i) {
		EXPECT_EQ(pending[i].logic_index, machines[i]) << i;
		EXPECT_EQ(pending[i].action, LuaSystem::ActionAdd);
		EXPECT_EQ(system->GetComponentVM(pending[i].component.get()), nullptr) << "not placed before it ran";
		// Runs the request on the machine it was queued for. Only this ties the script to a
		// machine, as the lookups before and after it show.
		EXPECT_TRUE(Instantiate(pending[i].component.get(), pending[i].logic_index));
		EXPECT_EQ(system->GetComponentVM(pending[i].component.get()), &system->GetLogicContext(machines[i]).machine);
	}
	// A script held by a system, or of another aspect, queues nothing.
	system->AddComponent(a.get());
	shared_ptr<core::RenderScript> drawn(new core::RenderScript("test/p.lua"));
	system->AddComponent(drawn.get());
	// The render script goes to the queue of the render context, which is separate from the one
	// that TakeSystemPending empties.
	EXPECT_EQ(system->GetRenderContext().pending.size(), 1u);
	EXPECT_EQ(system->TakeSystemPending().size(), 0u);

	// Removal queues a request for the script's machine; an unknown script goes to machine 0.
	first->RemoveComponent(a.get());
	vx::test::CommitNow(*scene);
	pending = system->TakeSystemPending();
	ASSERT_EQ(pending.size(), 1u);
	EXPECT_EQ(pending[0].action, LuaSystem::ActionRemove);
	// The machine a was instantiated on is remembered, so the request goes back to 1 and not to
	// the next one in turn.
	EXPECT_EQ(pending[0].logic_index, 1);
	// Taking the request from the queue deletes nothing; the deletion is done here by hand, on the
	// context the request named.
	EXPECT_TRUE(LuaSystem::DeleteScript(*system, system->GetLogicContext(1), a.get()));
	EXPECT_EQ(system->GetComponentVM(a.get()), nullptr);

	// Removed before its add request ran: the remove goes to machine 0 and deletes nothing.
	shared_ptr<LogicScript> brief = Attach(second.get(), "test/p.lua", false);
	second->RemoveComponent(brief.get());
	vx::test::CommitNow(*scene);
	pending = system->TakeSystemPending();
	// The removal does not cancel the add request still waiting. Both stay, and their order
	// matters, because whoever runs them has to add before removing.
	ASSERT_EQ(pending.size(), 2u);
	EXPECT_EQ(pending[0].action, LuaSystem::ActionAdd);
	EXPECT_EQ(pending[1].action, LuaSystem::ActionRemove);
	EXPECT_EQ(pending[1].logic_index, 0);
	EXPECT_FALSE(LuaSystem::DeleteScript(*system, system->GetLogicContext(0), brief.get()));
	// One reference is the test's own and two belong to the requests in pending; the node has
	// already let go.
	EXPECT_EQ(brief->get_refcount(), 3) << "each request holds the script";
	// Releases the scripts held by the two requests.
	pending = vector<LuaSystem::InitPending>();

	// A failed script has no machine.
	shared_ptr<LogicScript> missing = Attach(second.get(), "test/none.lua");
	EXPECT_FALSE(Instantiate(missing.get()));
	EXPECT_EQ(system->GetComponentVM(missing.get()), nullptr);

	core::MouseEvent event;
	event.type = core::MouseEventClick;
	system->SetMouseEvent(event);
	EXPECT_EQ(system->GetMouseEvent().type, core::MouseEventClick);
	// The script failed just above and so has no machine.
	system->QueueEditorSetParameter(missing.get(), "speed");
	EXPECT_EQ(system->GetLogicContext(0).editor_queue.size(), 1u) << "an unknown script belongs to machine 0";
}

TEST_F(LuaScripts, AScriptRunsInItsOwnEnvironmentAndIsSetUp) {
	Write("test/speed.lua", "speed = 10 --> float\n"
	                        "function Setup()\n"
	                        "  this:SetName('set up')\n"
	                        "  _S.count = (_S.count or 0) + 1\n"
	                        "  seen_count = _S.count\n"
	                        "end\n"
	                        "context = current_execution_context\n"
	                        "shared = _S ~= nil\n"
	                        "no_pcall = pcall == nil and require == nil and error == nil\n");
	shared_ptr<LogicScript> script = Attach(first.get(), "test/speed.lua");
	// The chunk runs first and Setup after it, which is why Setup can rely on everything the chunk
	// defined.
	ASSERT_TRUE(Instantiate(script.get()));
	EXPECT_TRUE(script->IsInitialized());
	EXPECT_EQ(script->GetScriptState(), core::Ready);
	ASSERT_EQ(script->GetParameters().size(), 1u);
	EXPECT_STREQ(script->GetParameters()[0]->GetName().text(), "speed");
	EXPECT_STREQ(script->GetParameters()[0]->GetType().text(), "float");
	// The parameter list takes only the name and the type from the source. The 10 lives in the
	// machine until a value is stored on purpose.
	EXPECT_TRUE(script->GetParameters()[0]->value.IsEmpty());
	EXPECT_EQ(IntOf(Global(script.get(), "speed")), 10);
	EXPECT_EQ(IntOf(Global(script.get(), "context")), 1);
	EXPECT_EQ(IntOf(Global(script.get(), "seen_count")), 1);
	EXPECT_EQ(*Global(script.get(), "no_pcall").Get<bool>(), true);
	LuaVM &master = system->GetLogicContext(0).machine;
	master.Lock();
	EXPECT_TRUE(IsNil(master.GetValue("speed"))) << "the script's globals stay in its environment";
	master.Unlock();
	EXPECT_STREQ(first->GetName().text(), "first") << "the name is a deferred change";
	vx::test::CommitNow(*scene);
	EXPECT_STREQ(first->GetName().text(), "set up");

	// A second script on machine 0 shares _S; one on machine 1 has none.
	shared_ptr<LogicScript> other = Attach(second.get(), "test/speed.lua");
	ASSERT_TRUE(Instantiate(other.get()));
	// Its Setup found the 1 left by the first script and raised it to 2.
	EXPECT_EQ(IntOf(Global(other.get(), "seen_count")), 2);
	shared_ptr<LogicScript> away = Attach(second.get(), "test/speed.lua", false);
	LuaVM &machine1 = system->GetLogicContext(1).machine;
	machine1.Lock();
	// Answers true although Setup fails: indexing the missing _S raises an error that is reported,
	// but the chunk has run and the script stays placed. The 256 stands for machine 1, as in
	// Instantiate.
	EXPECT_TRUE(LuaSystem::InstantiateScript(*system, machine1, away.get(), 256));
	machine1.Unlock();
	EXPECT_EQ(*Global(away.get(), "shared").Get<bool>(), false);
	// The log covers the whole test, so a count of one also shows that the two scripts on machine
	// 0 raised nothing.
	EXPECT_EQ(errors.texts.size(), 1u) << "its Setup failed on the missing _S";
}

TEST_F(LuaScripts, StoredAndPendingValuesFollowTheChunkInOrder) {
	Write("test/values.lua", "speed = 10 --> float\nseen = speed\nfresh = 3 --> int");
	shared_ptr<LogicScript> script(new LogicScript("test/values.lua"));
	shared_ptr<core::ScriptParam> stored(new core::ScriptParam("speed", "int"));
	// A float kept under the type "int", to show that only the type is corrected from the source
	// while the value is left alone.
	stored->value = Value(12.5f);
	script->GetParameters().push_back(stored.get());
	script->GetParameters().push_back(new core::ScriptParam("gone", "int"));
	// Set before the script is on a node, so the value waits with the script until it is
	// instantiated. The writes to speed then come as 10 from the chunk, 12.5 from the stored
	// parameter and 13 from here.
	script->Set("speed", Value(13));
	first->AddComponent(script.get());
	vx::test::CommitNow(*scene);
	ASSERT_TRUE(Instantiate(script.get()));
	EXPECT_EQ(IntOf(Global(script.get(), "speed")), 13) << "the pending Set comes last";
	EXPECT_EQ(IntOf(Global(script.get(), "seen")), 10) << "the chunk saw its own value";
	EXPECT_EQ(IntOf(Global(script.get(), "fresh")), 3) << "a new parameter keeps the chunk's value";
	ASSERT_EQ(script->GetParameters().size(), 2u) << "a parameter the source lost leaves";
	// The same object is kept and matched by name, so a pointer to it that is held elsewhere
	// remains valid.
	EXPECT_EQ(script->GetParameters()[0], stored.get());
	EXPECT_STREQ(stored->GetType().text(), "float") << "retyped from the source";
	// The pending 13 went to the machine only and did not overwrite the stored parameter.
	EXPECT_EQ(*stored->value.Get<float>(), 12.5f) << "and keeps its value";
	EXPECT_STREQ(script->GetParameters()[1]->GetName().text(), "fresh");
}

TEST_F(LuaScripts, AScriptOfAnotherContextLoadsWithoutSetup) {
	struct Case {
		const char *declared;
		core::ScriptExecutionContext system_context;
		bool runs;
	};
	// The declared number works as a bit mask against the context of the system. A 2 misses
	// standalone, a 3 covers standalone and editor, and -1 has all bits set. The fraction 2.5
	// counts neither as 2 nor as 3: it runs in standalone but not in the editor.
	const Case cases[] = {
	    {"execution_context = 2", core::ScriptContextStandalone, false},
	    {"execution_context = 3", core::ScriptContextStandalone, true},
	    {"execution_context = 3", core::ScriptContextEditor, true},
	    {"execution_context = 2.5", core::ScriptContextStandalone, true},
	    {"execution_context = 2.5", core::ScriptContextEditor, false},
	    {"", core::ScriptContextEditor, false},
	    {"execution_context = -1", core::ScriptContextEditor, true},
	    {"", core::ScriptContextAll, true},
	};
	for (const Case &c : cases) {
		Write("test/context.lua", std::string(c.declared) + "\nfunction Setup() set_up = true end\n"
		                                                    "function IsReady() return false end");
		// Has to be set before the script is instantiated, as the decision whether to run Setup is
		// made there.
		system->SetExecutionContext(c.system_context);
		shared_ptr<LogicScript> script = Attach(first.get(), "test/context.lua");
		// A false here does not mean failure: the chunk was loaded and the script state is Ready,
		// only Setup was left out.
		EXPECT_EQ(Instantiate(script.get()), c.runs) << c.declared << " in " << c.system_context;
		EXPECT_EQ(script->GetScriptState(), core::Ready) << c.declared;
		EXPECT_EQ(IsNil(Global(script.get(), "set_up")), !c.runs) << c.declared;
		// IsReady returns false in this source, so NotReady shows that it was asked, and Ready
		// that it was not.
		EXPECT_EQ(script->GetState(), c.runs ? core::NotReady : core::Ready) << "IsReady only when it runs";
	}
}

TEST_F(LuaScripts, FailuresAreReportedAndLeaveTheScriptFailed) {
	Write("test/empty.lua", "");
	Write("test/syntax.lua", "x = = 1");
	// Scripts have no error function: a nil indexed fails them.
	Write("test/raises.lua", "speed = 1 --> int\nlocal t = nil\nt.boom = 1");
	Write("test/fine.lua", "x = 1");
	// The length of 14 is given because the text holds a zero byte; without it the string would
	// end after five characters.
	Write("test/compiled.lua", std::string("\x1bLJ\x02\x0a\x00\x02garbage", 14));
	struct Case {
		const char *path;
		bool on_node;
		const char *reason;
		const char *error_part; // of the text on the script-error signal; null for none
	};
	// The reasons follow the steps of an instantiation: finding the file, finding a context,
	// loading the text and running it. A file without content is treated like a missing one. A
	// script without a node is the one case that gives only a warning and no error on the signal.
	const Case cases[] = {
	    {"test/missing.lua", true, "file not found", "Script file 'test/missing.lua' not found"},
	    {"test/empty.lua", true, "file not found", "Script file 'test/empty.lua' not found"},
	    {"", true, "file not found", "Script file '' not found"},
	    {"test/fine.lua", false, "no context available", nullptr},
	    {"test/syntax.lua", true, "load error", "On VM script|Logic[0] - [string \"test/syntax.lua\"]:1:"},
	    {"test/compiled.lua", true, "load error", "chunk with wrong mode"},
	    {"test/raises.lua", true, "script error",
	     "On VM script|Logic[0] - [string \"test/raises.lua\"]:3: attempt to index local 't'"},
	};
	for (const Case &c : cases) {
		// Assigns to the same object instead of making a new one, because the signal keeps the
		// address of errors.
		errors = ErrorLog();
		shared_ptr<LogicScript> script = Attach(c.on_node ? first.get() : nullptr, c.path);
		// Gives the list an entry, so that the size of 0 below proves that a failure empties it.
		script->GetParameters().push_back(new core::ScriptParam("kept", "int"));
		log.Take();
		EXPECT_FALSE(Instantiate(script.get())) << c.path;
		EXPECT_EQ(script->GetScriptState(), core::Failed) << c.path;
		EXPECT_EQ(script->GetState(), core::Failed) << c.path;
		// Initialized means that the attempt was made, not that it succeeded; the script state
		// tells the two apart.
		EXPECT_TRUE(script->IsInitialized()) << c.path;
		EXPECT_EQ(script->GetParameters().size(), 0u) << c.path;
		EXPECT_EQ(system->GetComponentVM(script.get()), nullptr) << c.path;
		EXPECT_EQ(log.Take("warn"), std::vector<std::string>{std::string("warn|Initialization of script '") + c.path +
		                                                     "' failed (" + c.reason + ")"})
		    << c.path;
		if (c.error_part) {
			ASSERT_EQ(errors.texts.size(), 1u) << c.path;
			EXPECT_NE(errors.texts[0].find(c.error_part), std::string::npos) << errors.texts[0];
			EXPECT_EQ(errors.components[0], script.get());
		} else {
			EXPECT_EQ(errors.texts.size(), 0u) << c.path;
		}
	}
}

TEST_F(LuaScripts, DofileRunsInTheCallersEnvironment) {
	Write("test/helper.lua", "function helper() return 7 end\nincluded = (included or 0) + 1");
	Write("test/broken.lua", "local inside = nil\ninside.x = 1");
	// Loads helper.lua three times: the chunk's call sets included to 1, the coroutine raises it
	// to 2 while the chunk still runs, and Setup makes it 3. Had one of them used another
	// environment, the count would start again there.
	Write("test/user.lua", "dofile('test/helper.lua')\n"
	                       "from_chunk = helper()\n"
	                       "dofile('test/broken.lua')\n"
	                       "after_error = true\n"
	                       "dofile('test/nothing.lua')\n"
	                       "function Setup() dofile('test/helper.lua') end\n"
	                       "local co = coroutine.create(function() dofile('test/helper.lua') end)\n"
	                       "coroutine.resume(co)\n"
	                       "function Delete() deleted = true end\n");
	shared_ptr<LogicScript> script = Attach(first.get(), "test/user.lua");
	ASSERT_TRUE(Instantiate(script.get()));
	EXPECT_EQ(IntOf(Global(script.get(), "from_chunk")), 7);
	EXPECT_EQ(IntOf(Global(script.get(), "included")), 3) << "from the chunk, a coroutine of it and Setup";
	// An error inside the included file ends that file only. It is reported, and the caller goes
	// on with its next line.
	EXPECT_EQ(*Global(script.get(), "after_error").Get<bool>(), true);
	// The script itself did not fail, yet both bad includes were reported, in the order of the
	// calls.
	ASSERT_EQ(errors.texts.size(), 2u);
	EXPECT_NE(errors.texts[0].find("test/broken.lua\"]:2: attempt to index local 'inside'"), std::string::npos)
	    << errors.texts[0];
	EXPECT_EQ(errors.texts[1], "Script file 'test/nothing.lua' not found");
	LuaVM &master = system->GetLogicContext(0).machine;
	master.Lock();
	EXPECT_TRUE(IsNil(master.GetValue("helper"))) << "not a global of the machine";
	master.Unlock();

	// Deletion calls Delete, unlinks _G, releases both handles; a second one answers false.
	const Object env = script->GetEnv();
	EXPECT_TRUE(LuaSystem::DeleteScript(*system, system->GetLogicContext(0), script.get()));
	master.Lock();
	// Works because env was copied before the deletion: the script's own handle is empty by now,
	// but the copy keeps the table alive. The value shows that Delete ran in it.
	EXPECT_EQ(*master.GetValue("deleted", &env).Get<bool>(), true);
	EXPECT_TRUE(IsNil(master.GetValue("_G", &env)));
	master.Unlock();
	EXPECT_TRUE(script->GetEnv().IsEmpty());
	// Deletion puts the script back to its state before the first run, unlike a failure, which
	// leaves it initialized and Failed.
	EXPECT_FALSE(script->IsInitialized());
	EXPECT_EQ(script->GetScriptState(), core::NotReady);
	EXPECT_FALSE(LuaSystem::DeleteScript(*system, system->GetLogicContext(0), script.get()));
}

// The loop has no exit, so only the execution time limit of the machine can end it, and without
// one this test would hang. The stop is treated like an error raised in the chunk: one report, and
// the script is Failed.
TEST_F(LuaScripts, AnEndlessChunkIsStoppedByTheTimeLimit) {
	Write("test/endless.lua", "x = 1 --> int\nwhile true do end");
	shared_ptr<LogicScript> script = Attach(first.get(), "test/endless.lua");
	EXPECT_FALSE(Instantiate(script.get()));
	EXPECT_EQ(script->GetScriptState(), core::Failed);
	ASSERT_EQ(errors.texts.size(), 1u);
	EXPECT_NE(errors.texts[0].find("forcefully stopped"), std::string::npos) << errors.texts[0];
	// The machine works again afterwards.
	Write("test/fine.lua", "x = 2");
	// Attached with the default, so it runs on machine 0, the one that was just interrupted.
	shared_ptr<LogicScript> fine = Attach(first.get(), "test/fine.lua");
	EXPECT_TRUE(Instantiate(fine.get()));
}

// With four task workers: scripts are instantiated on workers as the init task will be, their
// Setup's deferred changes land at the scene's commit, and values set meanwhile reach them.
TEST_F(LuaScripts, TheMainRoadWithTaskWorkers) {
	// The name includes the speed that Setup saw, which tells later whether a value arrived before
	// or after it.
	Write("test/speed.lua", "speed = 10 --> float\n"
	                        "function Setup() this:SetName('set up ' .. speed) ; _S.count = (_S.count or 0) + 1 end\n");
	task_system tasks;
	// The global pointer refers to a local object and is therefore cleared at the end of the test.
	SetTaskSystem(&tasks);
	tasks.CreateWorkers(4);
	shared_ptr<LogicScript> a = Attach(first.get(), "test/speed.lua");
	shared_ptr<LogicScript> b = Attach(second.get(), "test/speed.lua");
	// Unlike a Set made before attaching, this one goes to a script already bound to the system.
	// The commit finds no machine to write to and drops it, so Setup later sees 10 and not 11.
	a->Set("speed", Value(11));
	vx::test::CommitNow(*scene);
	EXPECT_TRUE(IsNil(Global(a.get(), "speed"))) << "not placed yet: the value is lost";
	bool ran[2] = {false, false};
	// Two different workers use machine 0, one for each script; the lock taken in Instantiate
	// keeps them from being in the machine together.
	vx::test::RunOnTaskWorker(tasks, 1, [&] { ran[0] = Instantiate(a.get()); });
	vx::test::RunOnTaskWorker(tasks, 3, [&] { ran[1] = Instantiate(b.get()); });
	EXPECT_TRUE(ran[0] && ran[1]);
	// Done by hand: the init task of the next update has nothing left to instantiate.
	system->TakeSystemPending();
	// Now the script has a machine, so the update can deliver the value. It comes after Setup,
	// which is why the name still says 10.
	a->Set("speed", Value(12));
	scene->UpdateAndCommitWaitAll();
	EXPECT_STREQ(first->GetName().text(), "set up 10");
	EXPECT_STREQ(second->GetName().text(), "set up 10");
	EXPECT_EQ(IntOf(a->BlockingGet("speed")), 12) << "written at the system's commit task";
	// Both scripts share a machine and a source, but the 12 stays in the environment of a.
	EXPECT_EQ(IntOf(Global(b.get(), "speed")), 10);
	LuaVM &master = system->GetLogicContext(0).machine;
	master.Lock();
	// The shared table belongs to the machine, so the two Setups counted in the same place.
	EXPECT_EQ(IntOf(master.GetValue("count", &system->GetSharedTable())), 2);
	master.Unlock();
	// The order matters: the scene stops making work, the tasks still running are waited for, and
	// only then do the workers go. TearDown disposes the scene a second time, so Dispose has to
	// bear a repeated call.
	scene->Dispose();
	tasks.WaitAllTasks();
	tasks.DeleteWorkers();
	SetTaskSystem(nullptr);
}

} // namespace
} // namespace vx::script
