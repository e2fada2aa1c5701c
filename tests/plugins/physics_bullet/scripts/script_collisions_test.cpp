// A box dropped on the ground in the Bullet simulation, with a Lua script system in the scene: a
// logic script on the box's node and one on the ground's node each receive their OnCollision
// calls with the other node, the contacts on the ground's top face and the normals pointing
// towards their own node, whichever side of the pair each node is.
#include "engine/io/filesystem.h"
#include "engine/io/memory_driver.h"
#include "engine/scene/physics/collision.h"
#include "engine/scene_script/lua_system.h"
#include "tests/engine/scene_script/lua/prepare_lua_scripts.h"
#include "tests/engine/scene_script/script_values.h"
#include "tests/plugins/physics_bullet/bullet_scene.h"

#include <cstring>

namespace vx::test {
namespace {

// Counts the calls and tells what the last one held that a resting box should not see (the first
// contacts of the landing are still moving).
const char *kRecorder = "up = 0 --> float\n"
                        "calls = 0\n"
                        "bad = 0\n"
                        "function OnCollision(other, positions, normals)\n"
                        "  calls = calls + 1\n"
                        "  bad = 0\n"
                        "  other_name = other:GetName()\n"
                        "  contacts = #positions\n"
                        "  if #normals ~= #positions or #positions < 1 or #positions > 4 then bad = bad + 1 end\n"
                        "  for i = 1, #positions do\n"
                        "    local p, n = positions[i], normals[i]\n"
                        "    if math.abs(p.y) > 0.01 or math.abs(n.x) > 1e-4 or math.abs(n.y - up) > 1e-4 or\n"
                        "       math.abs(n.z) > 1e-4 then bad = bad + 1 end\n"
                        "  end\n"
                        "end\n";

class BulletScriptCollisions : public BulletSceneTest {
protected:
	void SetUp() override {
		PrepareLuaScripts();
		SetFilesystem(&filesystem);
		folder = new io::Memory;
		filesystem.Mount(folder.get(), "test/");
		ASSERT_TRUE(filesystem.FileSave(string("test/recorder.lua"), kRecorder, std::strlen(kRecorder)));
		BulletSceneTest::SetUp();
		scripts = new script::LuaSystem(nullptr, 2);
		ASSERT_TRUE(scripts->Open());
		scene->AddSystem(scripts.get());
	}
	void TearDown() override {
		scene->Dispose();
		tasks.WaitAllTasks();
		scripts->Close();
		BulletSceneTest::TearDown();
		scripts.reset();
		filesystem.UnmountAll();
		SetFilesystem(nullptr);
	}
	core::LogicScript *AddRecorder(core::RigidBody *body, float up) {
		auto *script = new core::LogicScript("test/recorder.lua");
		script->Set("up", Value(up));
		body->GetNode()->AddComponent(script);
		return script;
	}
	TypeValue Global(core::Script *script, const char *name) {
		script::LuaVM *vm = scripts->GetComponentVM(script);
		if (!vm)
			return TypeValue();
		vm->Lock();
		TypeValue value;
		{
			const script::Object env = script->GetEnv();
			value = vm->GetValue(name, &env);
		}
		vm->Unlock();
		return value;
	}

	io::Filesystem filesystem;
	shared_ptr<io::Memory> folder;
	shared_ptr<script::LuaSystem> scripts;
};

TEST_P(BulletScriptCollisions, EachScriptSeesTheGroundContactFromItsOwnSide) {
	core::RigidBody *ground = AddBody("ground", Vector3::Zero);
	ground->SetType(core::RigidBodyStatic);
	core::BoxCollision *slab = core::MakeBoxCollision();
	ground->GetNode()->AddComponent(slab);
	slab->SetDimensions({20, 1, 20});
	slab->SetMatrix(Matrix4::TranslationMatrix({0, -0.5f, 0}));
	core::RigidBody *box = AddBody("box", {0, 3, 0});
	box->GetNode()->AddComponent(core::MakeBoxCollision());
	core::LogicScript *on_box = AddRecorder(box, 1);
	core::LogicScript *on_ground = AddRecorder(ground, -1);
	Commit();
	for (int i = 0; i < 3 * 64; ++i)
		Frame();
	EXPECT_NEAR(World(box).y, 0.5f, 0.01f);
	struct Side {
		core::LogicScript *script;
		const char *other;
	};
	for (const Side &side : {Side{on_box, "ground"}, Side{on_ground, "box"}}) {
		SCOPED_TRACE(side.other);
		EXPECT_GT(IntOf(Global(side.script, "calls")), 64) << "every frame of contact";
		EXPECT_EQ(IntOf(Global(side.script, "bad")), 0);
		const TypeValue other = Global(side.script, "other_name");
		ASSERT_EQ(other.GetType(), TypeOf<string>());
		EXPECT_STREQ(other.Get<string>()->text(), side.other);
		EXPECT_GE(IntOf(Global(side.script, "contacts")), 1);
	}
	// A script on a node that touches nothing gets no call.
	core::RigidBody *away = AddBody("away", {100, 100, 100});
	away->SetType(core::RigidBodyStatic);
	away->GetNode()->AddComponent(core::MakeSphereCollision());
	core::LogicScript *lonely = AddRecorder(away, 1);
	Commit();
	for (int i = 0; i < 8; ++i)
		Frame();
	EXPECT_EQ(IntOf(Global(lonely, "calls")), 0);
}

INSTANTIATE_TEST_SUITE_P(Workers, BulletScriptCollisions, ::testing::Values(0, 4));

} // namespace
} // namespace vx::test
