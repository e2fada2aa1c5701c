#include "engine/scene/nodes/component.h"

#include "tests/engine/scene/scene_doubles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vx::core {
namespace {

using test::CommitNow;
using test::RecordingSystem;
using test::TestComponent;

// Counts its destructions, to show when the last reference went.
class CountedComponent : public TestComponent {
public:
	explicit CountedComponent(int *deleted) : deleted(deleted) {}
	~CountedComponent() override { ++*deleted; }
	int *deleted;
};

TEST(ComponentTest, NewComponentIsFree) {
	shared_ptr<Component> component(new TestComponent);
	EXPECT_TRUE(component->GetEnabled());
	EXPECT_TRUE(component->GetShowInEditor());
	EXPECT_FALSE(component->GetDoNotSerialize());
	EXPECT_EQ(component->GetNode(), nullptr);
	EXPECT_EQ(component->GetScene(), nullptr);
	EXPECT_EQ(component->GetSceneSystem(), nullptr);
	EXPECT_EQ(component->GetCallQueue(), nullptr);
	ASSERT_NE(component->GetConcreteType(), nullptr);
	EXPECT_EQ(component->GetConcreteType(), shared_ptr<Component>(new TestComponent)->GetConcreteType());
}

TEST(ComponentTest, SettersApplyAtOnceWithoutAQueue) {
	shared_ptr<Component> component(new TestComponent);
	component->SetEnabled(false);
	component->SetShowInEditor(false);
	component->SetDoNotSerialize(true);
	EXPECT_FALSE(component->GetEnabled());
	EXPECT_FALSE(component->GetShowInEditor());
	EXPECT_TRUE(component->GetDoNotSerialize());
}

// A component held by a system: its setters wait in the system's queue and run in its commit
// task; the last of several wins; the detach they cause comes at the scene's next commit.
TEST(ComponentTest, SettersOfAHeldComponentRunInTheSystemsCommit) {
	shared_ptr<Scene> scene(new Scene);
	auto *system = new RecordingSystem;
	scene->AddSystem(system);
	shared_ptr<Node> node(new Node);
	Component *component = node->AddComponent(new TestComponent("T"));
	scene->AddNode(node);
	CommitNow(*scene);
	ASSERT_EQ(component->GetCallQueue(), &system->GetCommitQueue());
	system->Take();

	component->SetShowInEditor(false);
	component->SetShowInEditor(true);
	component->SetEnabled(false);
	component->SetEnabled(false);
	EXPECT_TRUE(component->GetEnabled());
	scene->Update();
	scene->WaitUpdate();
	scene->Commit();
	scene->WaitCommit();
	EXPECT_FALSE(component->GetEnabled());
	EXPECT_TRUE(component->GetShowInEditor());
	EXPECT_EQ(system->Take(), (std::vector<std::string>{"Update"}));
	CommitNow(*scene);
	EXPECT_EQ(system->Take(), (std::vector<std::string>{"Remove T"}));
	EXPECT_EQ(component->GetCallQueue(), nullptr);

	// Enabling a component of a disabled node attaches it all the same.
	node->SetEnabled(false);
	CommitNow(*scene);
	component->SetEnabled(true);
	CommitNow(*scene);
	EXPECT_EQ(system->Take(), (std::vector<std::string>{"Remove T", "Add T"}));
	EXPECT_EQ(component->GetSceneSystem(), system);
}

// A queued setter keeps its component alive: a script that drops the component right after
// setting it leaves no freed object to the call.
TEST(ComponentTest, QueuedSetterHoldsItsComponent) {
	int deleted = 0;
	shared_ptr<Scene> scene(new Scene);
	auto *component = new CountedComponent(&deleted);
	scene->AddComponent(component);
	CommitNow(*scene);
	component->SetShowInEditor(false);
	scene->RemoveComponent(component); // the scene's reference goes at the commit
	CommitNow(*scene);
	EXPECT_EQ(deleted, 1);

	shared_ptr<Node> node(new Node);
	scene->AddNode(node);
	CommitNow(*scene);
	auto *held = new CountedComponent(&deleted);
	node->AddComponent(held);
	held->SetDoNotSerialize(true);
	node->SetName("x");
	node = nullptr; // only the queue holds the node now
	EXPECT_EQ(deleted, 1);
	CommitNow(*scene);
	scene = nullptr;
	EXPECT_EQ(deleted, 2);
}

TEST(ComponentTest, ReattachToSystems) {
	shared_ptr<Scene> scene(new Scene);
	auto *system = new RecordingSystem;
	scene->AddSystem(system);
	shared_ptr<Component> free_component(new TestComponent("F"));
	free_component->ReattachToSystems(); // no scene: nothing
	Component *component = scene->AddComponent(new TestComponent("T"));
	CommitNow(*scene);
	system->Take();
	component->ReattachToSystems();
	CommitNow(*scene);
	EXPECT_EQ(system->Take(), (std::vector<std::string>{"Remove T", "Add T"}));
	EXPECT_EQ(component->GetSceneSystem(), system);
}

} // namespace
} // namespace vx::core
