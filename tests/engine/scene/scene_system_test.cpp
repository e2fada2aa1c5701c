#include "engine/scene/scene_system.h"

#include "engine/task_system/task_system.h"
#include "tests/engine/scene/scene_doubles.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace vx::core {
namespace {

using test::TestComponent;

// Overrides nothing but its aspect.
class BareSystem : public SceneSystem {
public:
	BareSystem() : SceneSystem("vx::test::BareSystem") {}
	const string &GetAspect() const override {
		static const string aspect("Bare");
		return aspect;
	}
	using SceneSystem::commit_queue;
};

// Starts one task per update that runs until released.
class GatedSystem : public BareSystem {
public:
	void Update(time) override {
		GetTaskSystem()->queue(new task_member_call0<void, GatedSystem>(this, &GatedSystem::Work), GetUpdateSet());
	}
	void Work() {
		while (!open.load())
			std::this_thread::yield();
		done = true;
	}
	std::atomic<bool> open{false};
	std::atomic<bool> done{false};
};

// The process's task system with workers, for the tests that need them.
class Workers {
public:
	explicit Workers(int count) {
		SetTaskSystem(&tasks);
		tasks.CreateWorkers(count);
	}
	~Workers() {
		tasks.DeleteWorkers();
		SetTaskSystem(nullptr);
	}
	task_system tasks;
};

TEST(SceneSystemTest, DefaultsWithoutWorkers) {
	shared_ptr<BareSystem> system(new BareSystem);
	EXPECT_FALSE(system->GetDebugVisuals());
	system->SetDebugVisuals(true);
	EXPECT_TRUE(system->GetDebugVisuals());
	system->Update(time(1, 0));
	EXPECT_TRUE(system->WaitUpdate(false));
	shared_ptr<Component> component(new TestComponent);
	system->AddComponent(component);
	component->SetShowInEditor(false);
	EXPECT_TRUE(component->GetShowInEditor());
	system->Commit(); // without a task system the queue runs here
	EXPECT_FALSE(component->GetShowInEditor());
	EXPECT_TRUE(system->WaitCommit(false));

	// A component held by another system is refused; a removal by a stranger changes nothing.
	shared_ptr<BareSystem> other(new BareSystem);
	other->AddComponent(component);
	other->RemoveComponent(component);
	EXPECT_EQ(component->GetSceneSystem(), system.get());
	system->RemoveComponent(component);
	EXPECT_EQ(component->GetSceneSystem(), nullptr);
	EXPECT_EQ(component->GetCallQueue(), nullptr);
}

TEST(SceneSystemTest, CommitRunsTheQueueAsATaskOfTheCommitSet) {
	Workers workers(2);
	shared_ptr<Scene> scene(new Scene);
	auto *system = new BareSystem;
	scene->AddSystem(system);
	shared_ptr<Node> node(new Node);
	Component *component = node->AddComponent(new TestComponent);
	scene->AddNode(node);
	scene->UpdateAndCommitWaitAll();
	ASSERT_EQ(component->GetSceneSystem(), system);

	// A setter made during the update applies in that frame's commit, in the system's task.
	scene->Update();
	component->SetDoNotSerialize(true);
	EXPECT_TRUE(scene->WaitUpdate());
	scene->Commit();
	EXPECT_TRUE(scene->WaitCommit(true));
	EXPECT_TRUE(component->GetDoNotSerialize());
	EXPECT_EQ(system->GetCommitSet()->get_count(), 0);
}

TEST(SceneSystemTest, WaitUpdateWithoutBlockingAnswersFalseUntilTheTasksEnd) {
	Workers workers(2);
	shared_ptr<Scene> scene(new Scene);
	auto *system = new GatedSystem;
	scene->AddSystem(system);
	scene->Update();
	EXPECT_FALSE(scene->WaitUpdate(false));
	// The frame lock is still held: a commit on another thread waits.
	std::atomic<bool> committed{false};
	std::thread other([&] {
		scene->Commit();
		committed = true;
		scene->WaitCommit();
	});
	system->open = true;
	while (!scene->WaitUpdate(false))
		std::this_thread::yield();
	EXPECT_TRUE(system->done.load());
	other.join();
	EXPECT_TRUE(committed.load());
}

} // namespace
} // namespace vx::core
