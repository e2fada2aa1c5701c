// Script components on their own and hosted by a script system of the test tree: the values
// handed to a script and published by it, its state, its path and placement, and the records
// that outlive it.
#include "engine/scene_script/script.h"
#include "engine/scene_script/script_types.h"

#include "engine/reflection/type.h"
#include "engine/scene/nodes/component_factory.h"
#include "engine/scene/nodes/core_components.h"
#include "engine/scene/nodes/node.h"
#include "engine/scene/scene.h"
#include "engine/scene_script/script_system.h"
#include "engine/scene_script/script_error.h"
#include "tests/engine/foundation/recorded_log.h"
#include "tests/engine/scene/scene_doubles.h"
#include "tests/engine/scene_script/script_values.h"
#include "tests/engine/scene_script/test_script_system.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace vx::core {
namespace {

using vx::test::CommitNow;
using vx::test::IntOf;
using vx::test::IsNil;
using vx::test::TestScriptSystem;
using vx::test::Value;

TEST(ScriptComponent, NewScriptsReportTheirPathStateAndKind) {
	vx::test::PrepareScriptTests();
	struct Case {
		shared_ptr<Script> script;
		const char *path;
		const char *aspect;
		const char *type;
		ComponentState state;
	};
	// A script with no path has nothing to load and counts as ready, and a null path is taken as
	// an empty one. With a path set and no system to run it, the answer is not ready.
	const Case cases[] = {
	    {new LogicScript, "", "LogicScript", "vx::core::LogicScript", Ready},
	    {new LogicScript(nullptr), "", "LogicScript", "vx::core::LogicScript", Ready},
	    {new LogicScript("a.lua"), "a.lua", "LogicScript", "vx::core::LogicScript", NotReady},
	    {new RenderScript, "", "RenderScript", "vx::core::RenderScript", Ready},
	    {new RenderScript("b.lua"), "b.lua", "RenderScript", "vx::core::RenderScript", NotReady},
	};
	for (const Case &c : cases) {
		EXPECT_STREQ(c.script->GetPath().text(), c.path) << c.path;
		EXPECT_STREQ(c.script->GetAspect().text(), c.aspect) << c.path;
		EXPECT_STREQ(c.script->GetConcreteType()->GetName(), c.type) << c.path;
		EXPECT_EQ(c.script->GetState(), c.state) << c.path;
		EXPECT_FALSE(c.script->IsInitialized()) << c.path;
		EXPECT_EQ(c.script->GetRenderable(), nullptr) << c.path;
		EXPECT_TRUE(c.script->GetEnv().IsEmpty()) << c.path;
		EXPECT_EQ(c.script->GetParameters().size(), 0u) << c.path;
		// With no system there is no machine to ask, so the blocking read returns an empty value
		// instead of waiting.
		EXPECT_TRUE(c.script->BlockingGet("x").IsEmpty()) << "no system holds it";
	}
	EXPECT_TRUE(LogicScript().GetRunOnMasterVM());
	// The aspect strings are made once.
	EXPECT_EQ(&LogicScript().GetAspect(), &LogicScript("x").GetAspect());
}

TEST(ScriptComponent, FactoryRowsMakeBothKinds) {
	vx::test::PrepareScriptTests();
	ComponentFactory factory;
	// Both registrations fill one factory, as the script rows are added beside those of the core
	// components.
	RegisterCoreComponents(factory);
	RegisterSceneScriptComponents(factory);
	for (const char *name : {"vx::core::LogicScript", "vx::core::RenderScript"}) {
		shared_ptr<Component> made(factory.Make(name));
		ASSERT_NE(made, nullptr) << name;
		EXPECT_STREQ(made->GetConcreteType()->GetName(), name);
		Script *script = dynamic_cast<Script *>(made.get());
		ASSERT_NE(script, nullptr) << name;
		EXPECT_TRUE(script->GetPath().empty());
		// The single reference is the one taken by this pointer, so the factory keeps none of its
		// own.
		EXPECT_EQ(made->get_refcount(), 1);
	}
}

TEST(ScriptComponent, FreeScriptsKeepSetValuesAndApplyExposeAtOnce) {
	vx::test::PrepareScriptTests();
	shared_ptr<LogicScript> script(new LogicScript("free.lua"));
	// Without a system the values pile up in call order and are not merged by name: x, y, x again
	// gives three entries, holding 1, "why" and 2. Whoever applies them in order ends with the
	// last one.
	script->Set("x", Value(1));
	script->Set("y", Value(string("why")));
	script->Set("x", Value(2));
	array_list<ScriptValue> pending = script->TakePendingValues();
	ASSERT_EQ(pending.size(), 3u);
	EXPECT_STREQ(pending[0].name.text(), "x");
	EXPECT_EQ(IntOf(pending[0].value), 1);
	EXPECT_STREQ(pending[1].name.text(), "y");
	EXPECT_EQ(IntOf(pending[2].value), 2);
	EXPECT_EQ(script->TakePendingValues().size(), 0u) << "taken once";

	EXPECT_TRUE(script->Get("score").IsEmpty());
	// Expose waits for a commit when a system hosts the script; a free script has none to wait
	// for, so the value can be read at once.
	script->Expose("score", Value(3));
	EXPECT_EQ(IntOf(script->Get("score")), 3);
	script->Expose("other", Value(string("text")));
	script->Expose("score", Value(4));
	EXPECT_EQ(IntOf(script->Get("score")), 4) << "one pair per name";
	EXPECT_STREQ(script->Get("other").Get<string>()->text(), "text");
	EXPECT_TRUE(script->Get("Score").IsEmpty()) << "names match byte by byte";
	EXPECT_TRUE(script->Get("").IsEmpty());
	// A null name is stored as the empty one, so the second call replaces the 1 of the first with
	// 2 instead of adding a pair.
	script->Expose("", Value(1));
	script->Expose(nullptr, Value(2));
	EXPECT_EQ(IntOf(script->Get("")), 2) << "an empty name is one name";
	// Get answers a copy: changing it leaves the published value alone.
	TypeValue copy = script->Get("score");
	*copy.Get<int>() = 99;
	EXPECT_EQ(IntOf(script->Get("score")), 4);
	// A shared object is held by reference, not copied.
	shared_ptr<Node> node(new Node("held"));
	script->Expose("node", TypeValue(GetTypeRegistry().GetType("vx::shared_object"), node.get()));
	// One reference is the test's, the other belongs to the published value.
	EXPECT_EQ(node->get_refcount(), 2);
	script.reset();
	EXPECT_EQ(node->get_refcount(), 1) << "released with the component";
}

TEST(ScriptComponent, ParametersAreFoundByName) {
	vx::test::PrepareScriptTests();
	LogicScript script;
	ScriptParamList &parameters = script.GetParameters();
	shared_ptr<ScriptParam> speed(new ScriptParam("speed", "float"));
	// The list takes a reference of its own, which makes two with the test's pointer. The two
	// pushed below belong to the list alone.
	parameters.push_back(speed.get());
	parameters.push_back(new ScriptParam("speed", "int"));
	parameters.push_back(new ScriptParam(nullptr, nullptr));
	EXPECT_EQ(speed->get_refcount(), 2);
	EXPECT_EQ(FindScriptParam(parameters, "speed"), speed.get()) << "the first of that name";
	// The parameter made with a null name is found under the empty one, and a search for null
	// means the same. The next check shows that a mere prefix does not match.
	ASSERT_NE(FindScriptParam(parameters, ""), nullptr);
	EXPECT_EQ(FindScriptParam(parameters, nullptr), FindScriptParam(parameters, ""));
	EXPECT_EQ(FindScriptParam(parameters, "spee"), nullptr);
	EXPECT_TRUE(speed->value.IsEmpty());
	ScriptParamList copy;
	copy = parameters;
	// One reference for the test's pointer and one for each of the two lists.
	EXPECT_EQ(speed->get_refcount(), 3) << "a copied list holds its own references";
}

TEST(ScriptError, HoldsItsComponentWeakly) {
	vx::test::PrepareScriptTests();
	const ScriptError empty;
	EXPECT_EQ(empty.GetComponent(), nullptr);
	EXPECT_TRUE(empty.error.empty());

	shared_ptr<LogicScript> script(new LogicScript("gone.lua"));
	ScriptError error(script.get(), "Script file 'gone.lua' not found");
	// Copied while the component is alive, to show that a copy watches the component itself and
	// also loses it when it goes.
	const ScriptError copy = error;
	EXPECT_EQ(error.GetComponent().get(), script.get());
	EXPECT_EQ(script->get_refcount(), 1) << "the records hold no reference";
	script.reset();
	// Both records now answer null for the component, while the text stays readable because they
	// hold it themselves.
	EXPECT_EQ(error.GetComponent(), nullptr);
	EXPECT_EQ(copy.GetComponent(), nullptr);
	EXPECT_STREQ(copy.error.text(), "Script file 'gone.lua' not found");
}

// A scene with the test script system; scripts are hosted on nodes and instantiated at commit.
class HostedScripts : public ::testing::Test {
protected:
	void SetUp() override {
		system = new TestScriptSystem;
		ASSERT_TRUE(system->Open());
		// Maps a path to the source the system runs for it; a path not listed counts as a missing
		// file. In file.lua the variable seen keeps the x that the chunk itself assigned, so later
		// writes to x can be told from earlier ones.
		system->chunks = {
		    {"file.lua", "x = 10\nseen = x"},
		    {"ready.lua", "ready = false\nfunction IsReady() return ready end"},
		    {"other.lua", "x = 'other'"},
		};
		scene = new Scene;
		scene->AddSystem(system.get());
		node = new Node("holder");
		scene->AddNode(node.get());
		CommitNow(*scene);
	}
	void TearDown() override {
		// The scene goes before the system it uses, and the system is closed before its last
		// reference is dropped.
		scene->Dispose();
		scene.reset();
		node.reset();
		system->Close();
		system.reset();
	}

	// The commit adds the script to the system and runs its chunk, so the result is already
	// instantiated, or failed. The caller's pointer is a second reference beside the node's.
	shared_ptr<LogicScript> Host(const char *path) {
		shared_ptr<LogicScript> script(new LogicScript(path));
		node->AddComponent(script.get());
		CommitNow(*scene);
		return script;
	}
	// Reads a variable of the script as an int; the checks below rely on -999 as the answer for a
	// name the script does not have.
	int Global(Script *script, const char *name) { return IntOf(system->ReadGlobal(script, name)); }

	shared_ptr<TestScriptSystem> system;
	shared_ptr<Scene> scene;
	shared_ptr<Node> node;
};

TEST_F(HostedScripts, ValuesSetBeforeTheSceneReachTheScriptAfterItsChunk) {
	shared_ptr<LogicScript> script(new LogicScript("file.lua"));
	// The chunk runs first and sets x and seen to 10; then the waiting values 1 and 2 are written
	// in order, which leaves x at 2 and seen at 10.
	script->Set("x", Value(1));
	script->Set("x", Value(2));
	node->AddComponent(script.get());
	CommitNow(*scene);
	ASSERT_TRUE(script->IsInitialized());
	EXPECT_EQ(Global(script.get(), "x"), 2) << "the last Set wins";
	EXPECT_EQ(Global(script.get(), "seen"), 10) << "the chunk saw the file's value";
	EXPECT_EQ(script->TakePendingValues().size(), 0u);
	EXPECT_EQ(script->GetSceneSystem(), system.get());
	// Once hosted, the script sends its calls to the commit queue of the system, which is why
	// later changes wait for a commit.
	EXPECT_EQ(script->GetCallQueue(), &system->GetCommitQueue());
}

TEST_F(HostedScripts, SetAndExposeApplyAtTheSystemsCommit) {
	shared_ptr<LogicScript> script = Host("file.lua");
	// Both calls are just queued here, and the two reads that follow must still find the old
	// state. The commit then writes x into the script and publishes score on the component.
	script->Set("x", Value(5));
	script->Expose("score", Value(3));
	EXPECT_EQ(Global(script.get(), "x"), 10) << "queued, not written";
	EXPECT_TRUE(script->Get("score").IsEmpty()) << "published at the commit";
	CommitNow(*scene);
	EXPECT_EQ(Global(script.get(), "x"), 5);
	EXPECT_EQ(IntOf(script->BlockingGet("x")), 5);
	EXPECT_EQ(IntOf(script->Get("score")), 3);
	EXPECT_TRUE(IsNil(script->BlockingGet("nothing")));
	EXPECT_EQ(Global(script.get(), "score"), -999) << "Expose does not touch the machine";
	// Written into the script's environment, not the machine's globals.
	system->vm.Lock();
	// The machine is locked for the direct read. Nil here together with 5 above shows that two
	// scripts in one machine can each have an x.
	EXPECT_TRUE(IsNil(system->vm.GetValue("x")));
	system->vm.Unlock();
}

TEST_F(HostedScripts, StateFollowsTheScriptsIsReady) {
	system->chunks.insert({
	    {"none.lua", "x = 1"},
	    {"true.lua", "function IsReady() return true end"},
	    {"number.lua", "function IsReady() return 1 end"},
	    {"string.lua", "function IsReady() return 'yes' end"},
	    {"not_function.lua", "IsReady = 5"},
	    {"raises.lua", "function IsReady() error('not yet') end"},
	    {"fails.lua", "function IsReady() return true end\nerror('boom')"},
	});
	struct Case {
		const char *path;
		ComponentState state;
		int errors;
	};
	// Answers follow Lua's idea of truth: just nil and false are false, so 1 and 'yes' mean ready.
	// An IsReady that is no function, or that raises, reports one error and still counts as ready.
	// A chunk that fails, or whose file is missing, is failed without IsReady being asked, hence
	// no error even though fails.lua defined one before it stopped.
	const Case cases[] = {
	    {"none.lua", Ready, 0},   {"ready.lua", NotReady, 0}, {"true.lua", Ready, 0},
	    {"number.lua", Ready, 0}, {"string.lua", Ready, 0},   {"not_function.lua", Ready, 1},
	    {"raises.lua", Ready, 1}, {"fails.lua", Failed, 0},   {"missing.lua", Failed, 0},
	};
	vx::test::RecordedLog log;
	int errors = 0;
	struct Counter {
		int *count;
		void On(script::VM &, const char *, void *) { ++*count; }
	} counter{&errors};
	system->vm.error_signal.Connect(&counter, &Counter::On);
	for (const Case &c : cases) {
		shared_ptr<LogicScript> script = Host(c.path);
		log.Take();
		// Cleared after hosting, so the count covers the IsReady call made by GetState below and
		// not what running the chunk reported.
		errors = 0;
		EXPECT_EQ(script->GetState(), c.state) << c.path;
		EXPECT_EQ(errors, c.errors) << c.path;
		// Initialized means that the attempt has been made; it holds for the failed scripts too.
		EXPECT_TRUE(script->IsInitialized()) << c.path;
	}
	// The counter is a local, so it leaves the signal before the function ends.
	system->vm.error_signal.DisconnectInstance(&counter);

	// The answer follows the script's own variable, and the node's readiness with it.
	node = new Node("waiting");
	scene->AddNode(node.get());
	shared_ptr<LogicScript> script = Host("ready.lua");
	EXPECT_EQ(script->GetState(), NotReady);
	EXPECT_FALSE(node->IsReady());
	// Written into the script's own variable, which its IsReady reads on the next call; nothing
	// has to be instantiated again.
	script->Set("ready", Value(true));
	CommitNow(*scene);
	EXPECT_EQ(script->GetState(), Ready);
	EXPECT_TRUE(node->IsReady());
}

TEST_F(HostedScripts, IsReadyAnswersFalseBeforeInstantiation) {
	shared_ptr<LogicScript> script(new LogicScript("file.lua"));
	// The stored state already says ready, but a call of the script's IsReady needs an instance,
	// so it answers false for this script and for null alike.
	EXPECT_EQ(script->GetScriptState(), Ready);
	EXPECT_FALSE(system->CallScriptIsReady(script.get()));
	EXPECT_FALSE(system->CallScriptIsReady(nullptr));
	// Bound to the system but not instantiated: still not ready.
	system->SceneSystem::AddComponent(script.get());
	EXPECT_EQ(script->GetState(), NotReady);
	system->SceneSystem::RemoveComponent(script.get());
}

TEST_F(HostedScripts, ASetWhileNoMachineHostsTheScriptIsLost) {
	shared_ptr<LogicScript> script = Host("missing.lua");
	ASSERT_EQ(script->GetState(), Failed);
	EXPECT_EQ(system->GetComponentVM(script.get()), nullptr);
	// With a system present the value is not kept for later: the commit finds no machine for the
	// script and drops it.
	script->Set("x", Value(7));
	CommitNow(*scene);
	EXPECT_TRUE(script->BlockingGet("x").IsEmpty());
	// Instantiated afresh from a file that exists: the lost value does not come back.
	script->SetPath("file.lua");
	EXPECT_STREQ(script->GetPath().text(), "missing.lua") << "applied at the system's commit";
	CommitNow(*scene);
	EXPECT_STREQ(script->GetPath().text(), "file.lua");
	CommitNow(*scene);
	EXPECT_EQ(script->GetState(), Ready);
	EXPECT_EQ(IntOf(script->BlockingGet("x")), 10);
}

TEST_F(HostedScripts, PathAndPlacementChangesReinstantiateTheScript) {
	shared_ptr<LogicScript> script = Host("file.lua");
	system->Take();
	const script::Object first_env = script->GetEnv();
	script->SetPath("other.lua");
	CommitNow(*scene); // the system's commit applies the path and queues the re-attach
	CommitNow(*scene); // the scene's commit re-attaches
	// Attaching again shows as one removal followed by one addition, so a system sees a changed
	// path as a new script.
	EXPECT_EQ(system->Take(), (std::vector<std::string>{"Remove LogicScript", "Add LogicScript"}));
	EXPECT_STREQ(system->ReadGlobal(script.get(), "x").Get<string>()->text(), "other");
	EXPECT_NE(script->GetEnv().GetImpl(), first_env.GetImpl()) << "a new environment";

	// Placement follows the same two steps as the path: the getter keeps the old flag until the
	// first commit, and the second moves the script.
	script->SetRunOnMasterVM(false);
	EXPECT_TRUE(script->GetRunOnMasterVM());
	CommitNow(*scene);
	EXPECT_FALSE(script->GetRunOnMasterVM());
	CommitNow(*scene);
	EXPECT_EQ(system->Take(), (std::vector<std::string>{"Remove LogicScript", "Add LogicScript"}));
	EXPECT_TRUE(script->IsInitialized());

	// Removed: deleted in its machine, handles released.
	node->RemoveComponent(script.get());
	CommitNow(*scene);
	EXPECT_FALSE(script->IsInitialized());
	EXPECT_EQ(script->GetScriptState(), NotReady);
	EXPECT_TRUE(script->GetEnv().IsEmpty());
	// Both halves of the rule for a free script apply again: a path is set, so not ready, and no
	// machine is there to say otherwise.
	EXPECT_EQ(script->GetState(), NotReady) << "its path is set and no system holds it";
}

// Three calls are waiting when the script leaves its node and the test gives up its pointer, so
// they meet a script that is no longer placed.
TEST_F(HostedScripts, CallsQueuedForARemovedAndReleasedScriptRunHarmlessly) {
	shared_ptr<LogicScript> script = Host("file.lua");
	script->Set("x", Value(1));
	script->Expose("score", Value(2));
	script->SetPath("other.lua");
	node->RemoveComponent(script.get());
	// Kept merely as a key for the lookup at the end; the test does not read through it.
	Script *raw = script.get();
	script.reset();
	// The queued calls hold the script; they run after its removal.
	CommitNow(*scene);
	// The path change may have asked for the script to be attached again, which would happen in
	// this second commit; the script must still have no machine afterwards.
	CommitNow(*scene);
	EXPECT_EQ(system->GetComponentVM(raw), nullptr);
}

TEST_F(HostedScripts, EditorChangesAreQueuedAtTheSystemsCommitHoldingTheScript) {
	shared_ptr<LogicScript> hosted = Host("file.lua");
	// This one was never on a node, to show that an editor change does not depend on the script
	// being placed.
	shared_ptr<LogicScript> unplaced(new LogicScript("file.lua"));
	system->Take();
	system->NotifyEditorSetParameter(hosted.get(), "speed");
	system->NotifyEditorSetParameter(unplaced.get(), "size");
	Script *raw = unplaced.get();
	// Drops the test's reference, so the queued call must keep the script alive until the commit
	// delivers it.
	unplaced.reset();
	EXPECT_EQ(system->Take(), std::vector<std::string>{}) << "queued only";
	CommitNow(*scene);
	EXPECT_EQ(system->Take(),
	          (std::vector<std::string>{"QueueEditorSetParameter speed", "QueueEditorSetParameter size"}));
	// Asserted before element 1 is read. Both changes arrive in the order in which they were made.
	ASSERT_EQ(system->editor_components.size(), 2u);
	EXPECT_EQ(system->editor_components[1].get(), raw) << "kept alive by the queued call";
}

TEST_F(HostedScripts, ClearingTheSceneCollectsGarbageOnce) {
	// The returned pointer is dropped at once; the node keeps the script.
	Host("file.lua");
	system->Take();
	scene->Clear();
	CommitNow(*scene);
	// The removal comes first, so the collection runs when the script has already let go of its
	// objects in the machine.
	EXPECT_EQ(system->Take(), (std::vector<std::string>{"Remove LogicScript", "CollectGarbage"}));
	CommitNow(*scene);
	EXPECT_EQ(system->Take(), std::vector<std::string>{}) << "an ordinary commit collects nothing";
	// Clearing empties the scene of its nodes, but its systems stay attached.
	EXPECT_EQ(GetScriptSystem(*scene), system.get());
}

// Machines of one system reaching each other's scripts: a thread holding one machine does not
// wait for another, whose script then counts as not placed; a thread holding none waits.
TEST_F(HostedScripts, AThreadHoldingAMachineDoesNotWaitForAnother) {
	shared_ptr<LogicScript> script = Host("file.lua");
	shared_ptr<LogicScript> waiting = Host("ready.lua");
	ASSERT_EQ(waiting->GetState(), NotReady);
	// Steers the threads: at 1 the holder has the system's machine, at 2 it may let go. Every
	// check in between runs while that machine is held.
	std::atomic<int> step{0};
	std::thread holder([&] {
		system->LockMachine(system->vm);
		step = 1;
		while (step.load() < 2)
			std::this_thread::yield();
		system->UnlockMachine(system->vm);
	});
	// Without this wait the reads below could find the machine free and succeed.
	while (step.load() < 1)
		std::this_thread::yield();

	// A machine that hosts neither script. Holding it is what makes this thread give up at once on
	// the system's machine; waiting would hang the test, since the holder lets go at step 2, which
	// this same thread sets further down.
	script::LuaVM own("script|Own");
	system->LockMachine(own);
	EXPECT_TRUE(script->BlockingGet("x").IsEmpty()) << "answered at once";
	// Called directly and not through the queue, so the write is tried right now, while the
	// machine is held elsewhere, and is dropped.
	script->CommitSet(ScriptValue{string("x"), Value(3)});
	// The same script answered NotReady above, when its IsReady could be called. Now the state
	// left by its successful instantiation is returned instead.
	EXPECT_EQ(waiting->GetState(), Ready) << "its IsReady is not called: the state answers";
	system->UnlockMachine(own);

	// Without a machine of its own, a reader waits for the holder.
	TypeValue read;
	// This thread holds no machine, so it may block. It gets the value whether it starts before or
	// after the holder lets go.
	std::thread reader([&] { read = script->BlockingGet("x"); });
	step = 2;
	reader.join();
	holder.join();
	// Still the chunk's 10 and not 3. The joins above make it sound to read the result here.
	EXPECT_EQ(IntOf(read), 10) << "the lost Set did not land";
}

} // namespace
} // namespace vx::core
