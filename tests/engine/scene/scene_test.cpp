/*
 * Checks that a scene defers its changes. A node or component handed to the scene is bound to it
 * at once, but enters its lists, gets a uid and reaches systems and listeners only when a commit
 * runs the queue. The tests queue changes, commit, wait, and then compare hooks, node events and
 * log lines with exact lists. Each Take returns what was recorded since the last one, so moving a
 * Take or a commit changes what the next check sees. Later tests cover the frame lock across
 * threads and what destroying a scene leaves behind.
 */
#include "engine/scene/scene.h"
#include "engine/scene/transforms/transform_system.h"

#include "tests/engine/foundation/recorded_log.h"
#include "tests/engine/scene/scene_doubles.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace vx::core {
namespace {

using test::CommitNow;
using test::NodeEventLog;
using test::RecordedLog;
using test::RecordingSystem;
using test::TestComponent;

// Names come back in the order of the scene's node list, so comparing them checks insertion order
// as well as membership.
std::vector<std::string> Names(const Scene &scene) {
	std::vector<std::string> names;
	for (Node *node : scene.GetNodes())
		names.push_back(node->GetName().text());
	return names;
}

std::vector<std::string> Aspects(const shared_array_list<Component *> &list) {
	std::vector<std::string> aspects;
	for (Component *component : list)
		aspects.push_back(component->GetAspect().text());
	return aspects;
}

// The log is declared before the scene, so it is built first and destroyed last and spans the
// scene's whole life.
class SceneTest : public ::testing::Test {
protected:
	RecordedLog log;
	shared_ptr<Scene> scene{new Scene};
};

TEST_F(SceneTest, AddedNodesAreSeenOnlyAfterTheCommitWithAUidEach) {
	shared_ptr<Node> a(new Node("a")), b(new Node("b"));
	scene->AddNode(a);
	scene->AddNode(a); // queues one insertion only
	scene->AddNode(b);
	EXPECT_EQ(a->GetScene(), scene.get());
	EXPECT_EQ(scene->GetNodes().size(), 0u);
	EXPECT_EQ(scene->GetNode(1), nullptr);
	scene->Commit();
	EXPECT_TRUE(scene->WaitCommit());
	EXPECT_EQ(Names(*scene), (std::vector<std::string>{"a", "b"}));
	// The second AddNode(a) used up no uid, so b gets 2.
	EXPECT_EQ(a->GetUid(), 1u);
	EXPECT_EQ(b->GetUid(), 2u);
	EXPECT_EQ(scene->GetNode(2), b.get());
	EXPECT_EQ(scene->GetNode(3), nullptr);
}

// An automatic node (suggested 0) takes the counter plus one and leaves the counter there. An
// explicit uid above the counter is kept and moves the counter one past itself: after 1 and 2, a
// suggested 10 sets it to 11 and the next automatic node gets 12. A uid already in use is replaced
// by the counter plus one, and the counter again ends one past that: {5, 5} gives 5 (counter 6),
// then 7 (counter 8).
TEST_F(SceneTest, UidRule) {
	struct Case {
		const char *what;
		std::vector<uint32_t> suggested; // one node each, committed together
		std::vector<uint32_t> settled;
		uint32_t next_uid;
		size_t warnings;
	};
	const Case cases[] = {
	    {"automatic", {0, 0}, {1, 2}, 2, 0},
	    {"explicit above the counter", {0, 0, 10, 0}, {1, 2, 10, 12}, 12, 0},
	    {"collision below the counter advances it by two", {0, 0, 0, 2}, {1, 2, 3, 4}, 5, 1},
	    {"collision takes the counter", {5, 5}, {5, 7}, 8, 1},
	    {"collision with an automatic uid", {0, 1}, {1, 2}, 3, 1},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		shared_ptr<Scene> fresh(new Scene);
		std::vector<shared_ptr<Node>> nodes;
		for (size_t i = 0; i < c.suggested.size(); ++i) {
			nodes.emplace_back(new Node(("n" + std::to_string(i)).c_str()));
			nodes.back()->SetUid(c.suggested[i]);
			fresh->AddNode(nodes.back());
		}
		// Drops whatever was logged while the nodes were set up. The commit itself can still log
		// the missing camera warning, which is why the loop below picks out collision lines only.
		log.Take();
		fresh->Commit();
		fresh->WaitCommit();
		for (size_t i = 0; i < nodes.size(); ++i)
			EXPECT_EQ(nodes[i]->GetUid(), c.settled[i]) << i;
		EXPECT_EQ(fresh->GetNextUid(), c.next_uid);
		size_t warnings = 0;
		for (const std::string &line : log.Take())
			if (line.find("collision detected") != std::string::npos) {
				++warnings;
				// The expected text names the last node, because in each colliding row the last
				// node is the one that collides. A row with a collision elsewhere would need its
				// own name here.
				EXPECT_EQ(line,
				          "warn|Suggested uid for node n" + std::to_string(nodes.size() - 1) + " collision detected");
			}
		EXPECT_EQ(warnings, c.warnings);
	}
}

TEST_F(SceneTest, RemovedNodeLosesComponentsUidAndSceneAndListenersHearIt) {
	NodeEventLog events(*scene);
	auto *system = new RecordingSystem;
	scene->AddSystem(system);
	shared_ptr<Node> node(new Node("n"));
	shared_ptr<Component> component(new TestComponent("T"));
	node->AddComponent(component);
	scene->AddNode(node);
	CommitNow(*scene);
	EXPECT_EQ(system->Take(), (std::vector<std::string>{"Add T"}));
	EXPECT_EQ(component->GetSceneSystem(), system);

	scene->RemoveNode(node);
	// The scene pointer is cleared by the call itself, while the uid, the components and the
	// system's hold on them go only with the commit below.
	EXPECT_EQ(node->GetScene(), nullptr);
	scene->RemoveNode(node); // not in the scene any more: nothing
	scene->Commit();
	scene->WaitCommit();
	EXPECT_EQ(node->GetUid(), 0u);
	EXPECT_EQ(node->GetComponents().size(), 0u);
	EXPECT_EQ(component->GetNode(), nullptr);
	EXPECT_EQ(component->GetSceneSystem(), nullptr);
	EXPECT_EQ(component->GetCallQueue(), nullptr);
	EXPECT_EQ(system->Take(), (std::vector<std::string>{"Remove T"}));
	EXPECT_EQ(events.Take(), (std::vector<std::string>{"0 n", "1 n"}));
	EXPECT_EQ(scene->GetNodes().size(), 0u);
}

// The first AddNode already binds the node, before any commit, so the second scene refuses it, and
// a removal by a scene that does not own it does nothing. Null is ignored by both calls.
TEST_F(SceneTest, NodeOfAnotherSceneIsRefused) {
	shared_ptr<Scene> other(new Scene);
	shared_ptr<Node> node(new Node("n"));
	other->AddNode(node);
	scene->AddNode(node);
	scene->RemoveNode(node);
	scene->AddNode(nullptr);
	scene->RemoveNode(nullptr);
	CommitNow(*scene);
	CommitNow(*other);
	EXPECT_EQ(node->GetScene(), other.get());
	EXPECT_EQ(scene->GetNodes().size(), 0u);
}

// A node removed here and added back (here or elsewhere) before the removal commits keeps its
// components and uid.
TEST_F(SceneTest, NodeTakenAgainBeforeItsRemovalCommitsKeepsItsComponents) {
	for (bool same_scene : {true, false}) {
		SCOPED_TRACE(same_scene ? "same scene" : "other scene");
		shared_ptr<Scene> first(new Scene), second(new Scene);
		Scene *again = same_scene ? first.get() : second.get();
		auto *first_system = new RecordingSystem, *second_system = new RecordingSystem;
		first->AddSystem(first_system);
		second->AddSystem(second_system);
		NodeEventLog events(*first);
		shared_ptr<Node> node(new Node("n"));
		shared_ptr<Component> component(new TestComponent("T"));
		node->AddComponent(component);
		first->AddNode(node);
		CommitNow(*first);
		const uint32_t uid = node->GetUid();

		first->RemoveNode(node);
		again->AddNode(node);
		// The second scene commits first on purpose: it takes the node while the first scene's
		// removal is still queued. The removal that runs afterwards must see that the node has a
		// new owner and leave its components alone.
		if (!same_scene)
			CommitNow(*second);
		CommitNow(*first);
		// The other scene's systems get the components back at its next commit.
		if (!same_scene)
			CommitNow(*second);
		EXPECT_EQ(node->GetScene(), again);
		EXPECT_EQ(node->GetComponents().size(), 1u);
		EXPECT_EQ(component->GetNode(), node.get());
		// The removal is still reported although the node was taken again. Only a return to the
		// same scene adds a second "0 n", since this log listens to the first scene alone.
		EXPECT_EQ(events.Take(), same_scene ? (std::vector<std::string>{"0 n", "1 n", "0 n"})
		                                    : (std::vector<std::string>{"0 n", "1 n"}));
		if (same_scene) {
			EXPECT_EQ(Names(*first), (std::vector<std::string>{"n"}));
			EXPECT_EQ(node->GetUid(), uid);
			EXPECT_EQ(component->GetSceneSystem(), first_system);
		} else {
			EXPECT_EQ(first->GetNodes().size(), 0u);
			EXPECT_EQ(Names(*second), (std::vector<std::string>{"n"}));
			EXPECT_EQ(component->GetSceneSystem(), second_system);
		}
	}
}

// All three insertions run in one commit, so the index of c is judged when a and b are already
// listed. With a count of 2, index 2 is the end, while 3, -2 and 1 << 30 fall outside and append
// too.
TEST_F(SceneTest, SceneComponentInsertionPositions) {
	struct Case {
		int index;
		std::vector<std::string> order;
	};
	// Outside -1 to the count, judged when the commit runs, appends.
	const Case cases[] = {{-1, {"a", "b", "c"}}, {0, {"c", "a", "b"}},  {1, {"a", "c", "b"}},      {2, {"a", "b", "c"}},
	                      {3, {"a", "b", "c"}},  {-2, {"a", "b", "c"}}, {1 << 30, {"a", "b", "c"}}};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.index);
		shared_ptr<Scene> fresh(new Scene);
		fresh->AddComponent(new TestComponent("a"));
		fresh->AddComponent(new TestComponent("b"));
		Component *added = new TestComponent("c");
		EXPECT_EQ(fresh->AddComponent(added, c.index), added);
		EXPECT_EQ(fresh->GetComponent("c"), nullptr); // not before the commit
		CommitNow(*fresh);
		EXPECT_EQ(Aspects(fresh->GetComponents()), c.order) << c.index;
	}
}

TEST_F(SceneTest, SceneComponentsBindAttachAndLeave) {
	auto *system = new RecordingSystem;
	scene->AddSystem(system);
	shared_ptr<Component> enabled(new TestComponent("E")), disabled(new TestComponent("D"));
	// Applies at once, because the component has no call queue yet. After AddComponent it uses the
	// scene's commit queue, so the later SetEnabled(true) shows only after a commit.
	disabled->SetEnabled(false);
	EXPECT_EQ(scene->AddComponent(nullptr), nullptr);
	scene->AddComponent(enabled);
	scene->AddComponent(disabled);
	EXPECT_EQ(enabled->GetScene(), scene.get());
	EXPECT_EQ(enabled->GetCallQueue(), &scene->GetCommitQueue());
	CommitNow(*scene);
	EXPECT_EQ(system->Take(), (std::vector<std::string>{"Add E"}));
	EXPECT_EQ(Aspects(scene->GetComponents()), (std::vector<std::string>{"E", "D"}));
	EXPECT_TRUE(scene->HasAspect("D"));
	EXPECT_FALSE(scene->HasAspect("d"));

	// A disabled component joins the systems once it is enabled.
	disabled->SetEnabled(true);
	EXPECT_FALSE(disabled->GetEnabled());
	scene->Commit();
	scene->WaitCommit();
	EXPECT_TRUE(disabled->GetEnabled());
	EXPECT_EQ(system->Take(), (std::vector<std::string>{"Add D"}));

	// Already bound: returned unchanged, nothing queued.
	shared_ptr<Scene> other(new Scene);
	EXPECT_EQ(other->AddComponent(enabled), enabled.get());
	other->RemoveComponent(enabled);
	EXPECT_EQ(enabled->GetScene(), scene.get());

	scene->RemoveComponent(enabled);
	scene->Commit();
	scene->WaitCommit();
	EXPECT_EQ(system->Take(), (std::vector<std::string>{"Remove E"}));
	EXPECT_EQ(enabled->GetScene(), nullptr);
	EXPECT_EQ(enabled->GetSceneSystem(), nullptr);
	EXPECT_EQ(enabled->GetCallQueue(), nullptr);
	EXPECT_EQ(Aspects(scene->GetComponents()), (std::vector<std::string>{"D"}));
}

TEST_F(SceneTest, CameraAndItsWarning) {
	NodeEventLog events(*scene);
	shared_ptr<Node> camera(new Node("cam"));
	scene->SetCurrentCamera(camera); // need not belong to the scene
	scene->Commit();
	// Clears the log so that the check below covers this WaitCommit alone, the call that gives the
	// warning when no camera is set.
	log.Take();
	EXPECT_TRUE(scene->WaitCommit());
	EXPECT_EQ(scene->GetCurrentCamera(), camera.get());
	EXPECT_EQ(log.Take(), std::vector<std::string>{});
	scene->SetCurrentCamera(nullptr);
	scene->Commit();
	EXPECT_TRUE(scene->WaitCommit());
	EXPECT_EQ(scene->GetCurrentCamera(), nullptr);
	EXPECT_EQ(events.Take(), (std::vector<std::string>{"4 cam", "4 null"}));
	EXPECT_EQ(log.Take(), (std::vector<std::string>{"warn|No camera in scene"}));
	// Once per successful WaitCommit; none from a wait that has no commit of its own.
	EXPECT_TRUE(scene->WaitCommit());
	EXPECT_EQ(log.Take(), std::vector<std::string>{});
}

// The listener queues a node while the commit is running the queue, and that same commit must go
// on until the new entry has run too.
TEST_F(SceneTest, ListenerChangesRunInTheSameCommit) {
	shared_ptr<Node> first(new Node("first")), second(new Node("second"));
	struct Adder {
		Scene *scene;
		Node *next;
		void On(NodeEvent &event) {
			if (event.GetEvent() == NodeEvent::NodeAddedEvent && next) {
				scene->AddNode(next);
				next = nullptr;
			}
		}
	} adder{scene.get(), second.get()};
	scene->GetNodeSignal().Connect(&adder, &Adder::On);
	scene->AddNode(first);
	scene->Commit();
	scene->WaitCommit();
	EXPECT_EQ(Names(*scene), (std::vector<std::string>{"first", "second"}));
	// The adder lives on this test's stack while the scene belongs to the fixture and outlives it,
	// so it must be disconnected before the body ends.
	scene->GetNodeSignal().DisconnectInstance(&adder);
}

TEST_F(SceneTest, ClearRemovesEverythingAndTellsOnce) {
	auto *system = new RecordingSystem;
	scene->AddSystem(system);
	NodeEventLog events(*scene);
	int cleared = 0;
	struct Counter {
		int *count;
		void On(SceneEvent &event) { *count += event.GetEvent() == SceneEvent::SceneClearedEvent; }
	} counter{&cleared};
	scene->GetSceneSignal().Connect(&counter, &Counter::On);
	shared_ptr<Node> a(new Node("a")), b(new Node("b"));
	shared_ptr<Component> part(new TestComponent("P")), level(new TestComponent("S"));
	a->AddComponent(part);
	scene->AddNode(a);
	scene->AddNode(b);
	scene->AddComponent(level);
	scene->SetCurrentCamera(a);
	CommitNow(*scene);
	system->Take();
	events.Take();

	scene->Clear();
	scene->Commit();
	scene->WaitCommit();
	EXPECT_EQ(cleared, 1);
	// The current camera is dropped as well, yet no "4" line appears: Clear reports the node
	// removals but no camera change.
	EXPECT_EQ(events.Take(), (std::vector<std::string>{"1 a", "1 b"}));
	// The order is part of the check: the scene's own component leaves before the node's, and the
	// hook for P is heard twice.
	EXPECT_EQ(system->Take(), (std::vector<std::string>{"Remove S", "Remove P", "Remove P"}));
	EXPECT_EQ(scene->GetNodes().size(), 0u);
	EXPECT_EQ(scene->GetComponents().size(), 0u);
	EXPECT_EQ(scene->GetCurrentCamera(), nullptr);
	EXPECT_EQ(scene->GetNextUid(), 0u);
	for (Node *node : {a.get(), b.get()}) {
		EXPECT_EQ(node->GetScene(), nullptr);
		EXPECT_EQ(node->GetUid(), 0u);
	}
	EXPECT_EQ(part->GetNode(), nullptr);
	EXPECT_EQ(level->GetScene(), nullptr);
	EXPECT_EQ(level->GetCallQueue(), nullptr);
	// A cleared scene numbers from 1 again.
	scene->AddNode(b);
	CommitNow(*scene);
	EXPECT_EQ(b->GetUid(), 1u);
	scene->GetSceneSignal().DisconnectInstance(&counter);
}

// The bare scene has a reference count of zero, the state an object is in when its last reference
// goes, and Dispose then stays silent. Once held, the same call emits. The scene is declared after
// the counter and so dies before it, which is why nothing is disconnected.
TEST_F(SceneTest, AClearRunByTheLastReleaseEmitsNothing) {
	int cleared = 0;
	struct Counter {
		int *count;
		void On(SceneEvent &) { ++*count; }
	} counter{&cleared};
	Scene *bare = new Scene; // held by nothing
	bare->GetSceneSignal().Connect(&counter, &Counter::On);
	bare->Dispose();
	EXPECT_EQ(cleared, 0);
	shared_ptr<Scene> held(bare);
	held->Dispose();
	EXPECT_EQ(cleared, 1);
}

TEST_F(SceneTest, Queries) {
	shared_ptr<Node> camera(new Node("Camera")), lower(new Node("cam")), shorter(new Node("Ca"));
	camera->AddComponent(new TestComponent("X"));
	shorter->AddComponent(new TestComponent("X"));
	for (Node *node : {camera.get(), lower.get(), shorter.get()})
		scene->AddNode(node);
	shared_array_list<Node *> found;
	EXPECT_EQ(scene->GetNodes("Cam", found), 0u); // not before the commit
	CommitNow(*scene);

	shared_ptr<Node> kept(new Node("kept"));
	found.push_back(kept);
	// "Cam" is a case-sensitive prefix, so only "Camera" matches: "cam" differs in case and "Ca"
	// is too short. The result is the size of the list, not the number of matches: kept plus one
	// match is 2.
	EXPECT_EQ(scene->GetNodes("Cam", found), 2u); // appends
	EXPECT_EQ(found[1], camera.get());
	EXPECT_EQ(scene->GetNodesWithAspect("X", found), 2u); // clears first
	EXPECT_EQ(found[0], camera.get());
	EXPECT_EQ(found[1], shorter.get());
	EXPECT_EQ(scene->GetNodes("", found), 5u);

	scene->AddComponent(new TestComponent("A"));
	scene->AddComponent(new TestComponent("B"));
	scene->AddComponent(new TestComponent("A"));
	scene->Commit();
	scene->WaitCommit();
	shared_array_list<Component *> parts;
	parts.push_back(scene->GetComponents()[1]);
	// The list already holds B and the two A components are appended, giving 3.
	EXPECT_EQ(scene->GetComponents("A", parts), 3u);
	EXPECT_EQ(scene->GetComponent("A"), scene->GetComponents()[0]);
	EXPECT_EQ(scene->GetComponent("a"), nullptr);
}

// Only NotReady holds a scene back, in a node's component or in the scene's own; Failed counts as
// settled, so a broken asset cannot block readiness for good. A nonzero loading count blocks it by
// itself.
TEST_F(SceneTest, Readiness) {
	EXPECT_TRUE(scene->IsReady());
	scene->loading = 1;
	EXPECT_FALSE(scene->IsReady());
	scene->loading = 0;
	shared_ptr<Component> level(new TestComponent("S", Failed));
	scene->AddComponent(level);
	shared_ptr<TestComponent> part(new TestComponent("P", NotReady));
	shared_ptr<Node> node(new Node("n"));
	node->AddComponent(part);
	scene->AddNode(node);
	CommitNow(*scene);
	EXPECT_FALSE(scene->IsReady());
	part->state = Failed;
	EXPECT_TRUE(scene->IsReady());
	static_cast<TestComponent *>(level.get())->state = NotReady;
	EXPECT_FALSE(scene->IsReady());
}

// GetSystem matches the aspect and returns the first match in the list, so the double with aspect
// "Transform" wins by being added first. The typed getters go by type name instead, which is why
// the other doubles are given engine type names.
TEST_F(SceneTest, SystemsByAspectAndByType) {
	EXPECT_EQ(scene->AddSystem(nullptr), nullptr);
	auto *transform = new TransformSystem;
	auto *renderable = new RecordingSystem("Renderable", "vx::core::RenderableSystem");
	auto *physics = new RecordingSystem("Bullet", "vx::core::IPhysicSystem");
	auto *other = new RecordingSystem("Transform", "vx::test::OtherTransform");
	EXPECT_EQ(scene->GetTransformSystem(), nullptr);
	scene->AddSystem(other);
	scene->AddSystem(transform);
	scene->AddSystem(renderable);
	scene->AddSystem(physics);
	scene->AddSystem(transform); // listed twice, found at its first place
	EXPECT_EQ(scene->GetSystems().size(), 5u);
	EXPECT_EQ(scene->GetSystem("Transform"), other);
	EXPECT_EQ(scene->GetSystem("Bullet"), physics);
	EXPECT_EQ(scene->GetSystem("bullet"), nullptr);
	EXPECT_EQ(scene->GetTransformSystem(), transform);
	EXPECT_EQ(scene->GetRenderableSystem(), renderable);
	EXPECT_EQ(scene->GetPhysicSystem(), physics);
	EXPECT_EQ(scene->GetSystemOfType("vx::never::Registered"), nullptr);
}

// A negative fixed step leaves the caller's step alone. Zero counts as a real step, so systems see
// no time pass even for time(1, 0), and a positive one replaces whatever was passed.
TEST_F(SceneTest, FixedStepReplacesTheTimeStep) {
	auto *system = new RecordingSystem;
	scene->AddSystem(system);
	const struct {
		time fixed;
		time dt;
		time seen;
	} cases[] = {
	    {time(-1, 0), time(0, 5000), time(0, 5000)},
	    {time::Zero, time(1, 0), time::Zero},
	    {time(0, 100), time(2, 0), time(0, 100)},
	};
	for (const auto &c : cases) {
		scene->fixed_step = c.fixed;
		scene->UpdateAndCommitWaitAll(c.dt);
		EXPECT_EQ(system->last_dt, c.seen);
	}
}

// The fixture's scene existed before the watcher connected and is destroyed after it disconnects,
// so the list holds the inner scene's events only.
TEST_F(SceneTest, GlobalSignalsSeeEveryScene) {
	std::vector<std::string> seen;
	struct Watcher {
		std::vector<std::string> *seen;
		void Created(Scene *) { seen->push_back("created"); }
		void Destroyed(Scene *) { seen->push_back("destroyed"); }
		void Updated(Scene *) { seen->push_back("updated"); }
	} watcher{&seen};
	g_scene_created_signal.Connect(&watcher, &Watcher::Created);
	g_scene_destroyed_signal.Connect(&watcher, &Watcher::Destroyed);
	g_scene_update_signal.Connect(&watcher, &Watcher::Updated);
	{
		shared_ptr<Scene> local(new Scene);
		local->UpdateAndCommitWaitAll();
	}
	g_scene_created_signal.DisconnectInstance(&watcher);
	g_scene_destroyed_signal.DisconnectInstance(&watcher);
	g_scene_update_signal.DisconnectInstance(&watcher);
	EXPECT_EQ(seen, (std::vector<std::string>{"created", "updated", "destroyed"}));
}

// Waits without their step on the calling thread answer what the systems answer and release
// nothing: the thread that runs the frame keeps its locks.
TEST_F(SceneTest, WaitsWithoutTheirStepReleaseNothing) {
	EXPECT_TRUE(scene->WaitUpdate());
	EXPECT_TRUE(scene->WaitCommit(false));
	scene->Update();
	bool update_answer = false, commit_answer = false;
	std::thread([&] {
		update_answer = scene->WaitUpdate();
		commit_answer = scene->WaitCommit();
	}).join();
	EXPECT_TRUE(update_answer);
	EXPECT_TRUE(commit_answer);
	// Still held here: a commit from another thread waits for it.
	std::atomic<bool> committed{false};
	std::thread other([&] {
		scene->Commit();
		committed = true;
		scene->WaitCommit();
	});
	// Gives the other thread time to reach its commit. A slow machine cannot make the check below
	// fail wrongly, since the commit has to wait for the lock however long this takes.
	std::this_thread::sleep_for(std::chrono::milliseconds(20));
	EXPECT_FALSE(committed.load());
	EXPECT_TRUE(scene->WaitUpdate());
	other.join();
	EXPECT_TRUE(committed.load());
	// Would not return if one of the waits above had left a lock held.
	scene->UpdateAndCommitWaitAll(); // nothing left held
}

// Destroying a scene leaves nothing that points into it.
TEST_F(SceneTest, DestroyedSceneUnbindsWhatOutlivesIt) {
	shared_ptr<RecordingSystem> system(new RecordingSystem);
	scene->AddSystem(system);
	shared_ptr<Node> listed(new Node("listed")), queued(new Node("queued"));
	shared_ptr<Component> held(new TestComponent("H")), level(new TestComponent("L")),
	    queued_level(new TestComponent("Q"));
	listed->AddComponent(held);
	scene->AddNode(listed);
	scene->AddComponent(level);
	CommitNow(*scene);
	ASSERT_EQ(held->GetSceneSystem(), system);
	// This node, the component and the two setters below are left uncommitted, so the destruction
	// meets a queue that still has entries.
	scene->AddNode(queued);
	scene->AddComponent(queued_level);
	held->SetEnabled(false); // queued on the system
	listed->SetName("renamed");
	scene = nullptr;
	EXPECT_EQ(system->Take().back(), "Add L"); // no hook ran during the destruction
	for (Node *node : {listed.get(), queued.get()})
		EXPECT_EQ(node->GetScene(), nullptr);
	for (Component *component : {held.get(), level.get(), queued_level.get()}) {
		EXPECT_EQ(component->GetScene(), nullptr);
		EXPECT_EQ(component->GetSceneSystem(), nullptr);
		EXPECT_EQ(component->GetCallQueue(), nullptr);
	}
	EXPECT_TRUE(held->GetEnabled()); // the queued setter was released unrun
	EXPECT_EQ(listed->GetName(), "listed");
	// Setters now apply at once.
	listed->SetName("free");
	held->SetEnabled(false);
	EXPECT_EQ(listed->GetName(), "free");
	EXPECT_FALSE(held->GetEnabled());
}

} // namespace
} // namespace vx::core
