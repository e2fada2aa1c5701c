// The scene hands the physics system's current pairs to the OnCollision functions of the logic
// scripts of the nodes involved, while each logic machine updates: in list order, each script's
// pairs in buffer order, pairs without contact skipped, the normal pointing towards the script's
// node, a node's pair with itself delivered once.
#include "engine/io/filesystem.h"
#include "engine/io/memory_driver.h"
#include "engine/scene/nodes/node.h"
#include "engine/scene/physics/collision_pair.h"
#include "engine/scene/scene.h"
#include "engine/scene_script/lua_system.h"
#include "tests/engine/scene/physics/physics_doubles.h"
#include "tests/engine/scene/scene_doubles.h"
#include "tests/engine/scene_script/lua/prepare_lua_scripts.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace vx::script {
namespace {

// Each script appends "<tag> <other> <contacts> <x,y,z of the first normal> <y of the first
// position>;" to the shared log of machine 0 (a negative zero written as 0).
const char *kRecorder = "tag = 'none' --> string\n"
                        "function OnCollision(other, positions, normals)\n"
                        "  local n = normals[1]\n"
                        "  _S.log = (_S.log or '') .. tag .. ' ' .. other:GetName() .. ' ' .. #positions .. ' ' ..\n"
                        "    (n.x + 0) .. ',' .. n.y .. ',' .. (n.z + 0) .. ' ' .. positions[1].y .. ';'\n"
                        "end\n";

class CollisionForwarding : public ::testing::Test {
protected:
	static void SetUpTestSuite() { vx::test::PrepareLuaScripts(); }
	void SetUp() override {
		SetFilesystem(&filesystem);
		folder = new io::Memory;
		filesystem.Mount(folder.get(), "test/");
		ASSERT_TRUE(filesystem.FileSave(string("test/recorder.lua"), kRecorder, std::strlen(kRecorder)));
		system = new LuaSystem(nullptr, 1);
		ASSERT_TRUE(system->Open());
		scene = new core::Scene;
		scene->AddSystem(system.get());
		for (const char *name : {"a", "b", "c"}) {
			nodes.push_back(shared_ptr<core::Node>(new core::Node(name)));
			scene->AddNode(nodes.back().get());
		}
		vx::test::CommitNow(*scene);
	}
	void TearDown() override {
		scene->Dispose();
		scene.reset();
		system->Close();
		system.reset();
		filesystem.UnmountAll();
		SetFilesystem(nullptr);
	}

	void AddRecorder(core::Node *node, const char *tag) {
		shared_ptr<core::LogicScript> script(new core::LogicScript("test/recorder.lua"));
		const string text(tag);
		script->Set("tag", TypeValue(TypeOf<string>(), &text));
		node->AddComponent(script.get());
	}
	std::string TakeLog() {
		LuaVM &vm = system->GetLogicContext(0).machine;
		vm.Lock();
		const TypeValue log = vm.GetValue("log", &system->GetSharedTable());
		const string empty;
		vm.SetValue("log", TypeValue(TypeOf<string>(), &empty), &system->GetSharedTable());
		vm.Unlock();
		return log.GetType() == TypeOf<string>() ? log.Get<string>()->text() : "";
	}
	static core::CollisionPair Pair(core::Node *a, core::Node *b, int contacts, float up = 1) {
		core::CollisionPair pair(a, b);
		for (int i = 0; i < contacts; ++i)
			pair.AddContact(Vector3(float(i), 0.5f, 0), Vector3(0, up, 0));
		return pair;
	}

	io::Filesystem filesystem;
	shared_ptr<io::Memory> folder;
	shared_ptr<LuaSystem> system;
	shared_ptr<core::Scene> scene;
	std::vector<shared_ptr<core::Node>> nodes;
};

TEST_F(CollisionForwarding, EachScriptSeesItsPairsFromItsOwnSide) {
	core::Node *a = nodes[0].get(), *b = nodes[1].get(), *c = nodes[2].get();
	// Two scripts on a, then one on b and one on c: the list order.
	AddRecorder(a, "a1");
	AddRecorder(b, "b");
	AddRecorder(a, "a2");
	AddRecorder(c, "c");
	scene->UpdateAndCommitWaitAll();
	EXPECT_EQ(TakeLog(), "") << "without a physics system nothing is forwarded";

	shared_ptr<vx::test::RecordingPhysicSystem> physics(new vx::test::RecordingPhysicSystem);
	scene->AddSystem(physics.get());
	vector<core::CollisionPair> &pairs = physics->GetNextCollisionPairs();
	pairs.push_back(Pair(a, b, 2));
	pairs.push_back(Pair(a, c, 0));
	pairs.push_back(Pair(a, a, 1));
	pairs.push_back(Pair(b, c, 1, -1));
	physics->SwitchCollisionPairs();
	scene->UpdateAndCommitWaitAll();
	const std::string expected = "a1 b 2 0,1,0 0.5;a1 a 1 0,1,0 0.5;"
	                             "b a 2 0,-1,0 0.5;b c 1 0,-1,0 0.5;"
	                             "a2 b 2 0,1,0 0.5;a2 a 1 0,1,0 0.5;"
	                             "c b 1 0,1,0 0.5;";
	EXPECT_EQ(TakeLog(), expected);
	scene->UpdateAndCommitWaitAll();
	EXPECT_EQ(TakeLog(), expected) << "the current pairs are delivered every frame";
	physics->SwitchCollisionPairs();
	scene->UpdateAndCommitWaitAll();
	EXPECT_EQ(TakeLog(), "") << "the other buffer is empty";
	scene->Dispose();
}

// A script whose OnCollision fails is reported once and called no more; the others go on.
TEST_F(CollisionForwarding, AFailingHandlerLeavesTheOthersTheirCalls) {
	const char *failing = "function OnCollision(other) assert(false, 'bump') end\n";
	ASSERT_TRUE(filesystem.FileSave(string("test/failing.lua"), failing, std::strlen(failing)));
	std::vector<std::string> errors;
	struct Listener {
		std::vector<std::string> *errors;
		void On(core::ScriptError error) { errors->push_back(error.error.c_str()); }
	} listener{&errors};
	system->GetScriptErrorSignal().Connect(&listener, &Listener::On);
	core::Node *a = nodes[0].get(), *b = nodes[1].get();
	shared_ptr<core::LogicScript> script(new core::LogicScript("test/failing.lua"));
	a->AddComponent(script.get());
	AddRecorder(a, "after");
	shared_ptr<vx::test::RecordingPhysicSystem> physics(new vx::test::RecordingPhysicSystem);
	scene->AddSystem(physics.get());
	physics->GetNextCollisionPairs().push_back(Pair(a, b, 1));
	physics->SwitchCollisionPairs();
	for (int frame = 0; frame < 3; ++frame)
		scene->UpdateAndCommitWaitAll();
	ASSERT_EQ(errors.size(), 1u);
	EXPECT_NE(errors[0].find("bump"), std::string::npos) << errors[0];
	// Attached at the first frame's commit: called in the two frames after it.
	EXPECT_EQ(TakeLog(), "after b 1 0,1,0 0.5;after b 1 0,1,0 0.5;");
	system->GetScriptErrorSignal().DisconnectInstance(&listener);
	scene->Dispose();
}

} // namespace
} // namespace vx::script
