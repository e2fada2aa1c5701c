// Instances and targets driven from a script over a scene whose documents are read: the group a
// script gets holds a reference of its own and outlives its instance, its nodes stay reachable,
// and the node's child operations answer as in the engine.
#include "binding/vx_module.h"
#include "engine/foundation/log.h"
#include "engine/script/lua_vm.h"
#include "tests/engine/io/memory_files.h"
#include "tests/engine/scene/scene_documents.h"

#include <gtest/gtest.h>

namespace {

// Gives each test a fresh script state with the engine module bound, and a small scene document,
// "box.xml", holding the nodes A and B. The members are destroyed in reverse order, so the state
// goes before the reader and the files.
class InstanceScriptTest : public testing::Test {
protected:
	static void SetUpTestSuite() { vx::SetLogSystem(new vx::log_system); }
	void SetUp() override {
		ASSERT_TRUE(vx::test::WriteSceneDocument("box.xml", {{1, "A"}, {2, "B", vx::Vector3(0, 1, 0), 1}}));
		// The state must be open before the module is bound to it, and a failed assertion here
		// ends the set-up.
		ASSERT_TRUE(vm.Open());
		ASSERT_TRUE(vx::script::BindEngineModule(vm.GetState()));
	}
	void TearDown() override { vm.Close(); }

	// A failing assert in the script makes Execute return false, and its message is then shown as
	// the reason. The C++ assertion leaves only this helper, so code placed after a Run call would
	// still be executed.
	void Run(const char *code) { ASSERT_TRUE(vm.Execute(code, "instances")) << vm.GetLastError(); }

	vx::test::MemoryFiles files;
	vx::test::InstalledSceneReader installed;
	vx::script::LuaVM vm{"script|Test"};
};

// Follows the reference count of the group: 2 while both the instance and the script's box hold
// it, then 1 once the path has changed and the commits have gone through. It must stay 1 after the
// scene and the node are dropped too. GetNodes returns a count and a list, and comparing the call
// with a number uses just the count, which includes nodes added by hand.
TEST_F(InstanceScriptTest, AKeptGroupOutlivesItsInstance) {
	Run(R"(
		local scene = vx.Scene()
		scene:SetupCoreSystemsAndComponents(nil)
		assert(scene:GetSystem("Instance"):GetAspect() == "Instance")
		local n = vx.Node("N")
		n:AddComponent(vx.GetComponentFactory():Make("vx::core::Transform"))
		local instance = vx.Instance()
		assert(swig_type(instance) == "vx::core::Instance *")
		instance:SetPath("box.xml")
		assert(instance:GetPath() == "box.xml")
		assert(instance:GetGroup() == nil, "no group before the first instantiation")
		assert(instance:GetState() == vx.NotReady)
		n:AddComponent(instance)
		scene:AddNode(n)
		scene:Commit()
		scene:WaitCommit()
		assert(instance:GetState() == vx.Ready)
		assert(swig_type(n:GetComponent("Instance")) == "vx::core::Instance *", "pushed as its own class")
		local group = instance:GetGroup()
		assert(swig_type(group) == "vx::core::Group *")
		assert(group:get_refcount() == 2, "the instance's and the box's")
		local count, children = n:GetNodes()
		assert(count == 2 and #children == 2 and children[1]:GetName() == "A" and children[2]:GetName() == "B")
		assert(children[1]:GetInstantiatedByNode() == n)
		assert(n:GetNode("B", children[1]) == children[2])
		assert(n:GetNode(children[1]:GetUid()) == children[1])
		local extra = vx.Node("extra")
		assert(n:AddNode(extra) == extra)
		assert(n:GetNodes() == 3)
		n:RemoveNode(extra)
		assert(n:GetNodes() == 2)
		children = nil

		-- A new path drops the old group; the script's box still holds it.
		instance:SetPath("missing.xml")
		for _ = 1, 2 do
			scene:Commit()
			scene:WaitCommit()
		end
		assert(instance:GetGroup() == nil)
		assert(instance:GetState() == vx.Failed)
		assert(group:get_refcount() == 1, "only the box holds it now")
		collectgarbage()
		scene:RemoveNode(n)
		scene:Commit()
		scene:WaitCommit()
		scene = nil
		n = nil
		collectgarbage()
		assert(group:get_refcount() == 1)
		assert(tostring(group):find("Group"), tostring(group))
		group = nil
		collectgarbage()
	)");
}

// The target must not keep its node alive. The script's only reference ends with the do block, so
// after the collections GetTarget has to answer nil, not a box around a destroyed node. Setting
// nil explicitly is accepted as well.
TEST_F(InstanceScriptTest, ATargetForgetsACollectedNode) {
	Run(R"(
		local target = vx.Target()
		assert(swig_type(target) == "vx::core::Target *")
		assert(target:GetAspect() == "TransformModifier")
		assert(target:GetTarget() == nil)
		do
			local aimed = vx.Node("aimed")
			target:SetTarget(aimed)
			assert(target:GetTarget() == aimed)
		end
		collectgarbage()
		collectgarbage()
		assert(target:GetTarget() == nil, "nil once the node is gone")
		target:SetTarget(nil)
		assert(target:GetTarget() == nil)
	)");
}

} // namespace
