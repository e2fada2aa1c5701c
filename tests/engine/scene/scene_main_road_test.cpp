// A scene driven for many frames while task workers request changes during the update, checked
// after every commit against a plain single-threaded model fed the same requests in queue order.
#include "engine/scene/scene.h"

#include "engine/task_system/task_system.h"
#include "tests/engine/foundation/recorded_log.h"
#include "tests/engine/scene/scene_doubles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <vector>

namespace vx::core {
namespace {

using test::TestComponent;

// Also the number of plan lists and of tasks queued per update. The index handed to Work picks a
// plan, not a particular thread.
constexpr int worker_count = 4;
constexpr int frame_count = 200;

// The values index the test's tally as kind * 2 + queued, so a seventh kind needs more than its 12
// slots.
enum class Kind { Add, Rename, SetNodeEnabled, Remove, ToggleEnabled, ToggleShowInEditor };

// One change a worker is told to request.
struct Planned {
	Kind kind;
	Node *node = nullptr; // an existing node
	std::string name;     // for Add and Rename
	uint32_t uid = 0;     // suggested by Add
	bool value = false;   // for SetNodeEnabled
	int component = 0;    // for the toggles
};

// One request as it was made, in the order the queues received it.
struct Request {
	Kind kind;
	Node *node;
	Component *component;
	std::string name;
	bool value;
	bool queued; // a component setter that waited in its system's queue
};

// What the scene should look like.
struct ModelNode {
	Node *node;
	std::string name;
	uint32_t uid;
	bool enabled;
	bool component_enabled[2];
	bool component_shown[2];
};

// For each frame call ApplyAtOnce on the requests, fill suggested for the added nodes, then call
// Commit. Nodes stay in the order they were added, because the comparison with the scene goes by
// position.
class Model {
public:
	void ApplyAtOnce(const Request &r) {
		if ((r.kind == Kind::ToggleEnabled || r.kind == Kind::ToggleShowInEditor) && !r.queued)
			ApplyComponent(r);
	}

	// The scene's queue, then the system's.
	void Commit(const std::vector<Request> &requests) {
		for (const Request &r : requests)
			ApplySceneRequest(r);
		// A second pass, because queued component setters take effect only after the scene's own
		// queue has been applied.
		for (const Request &r : requests)
			if ((r.kind == Kind::ToggleEnabled || r.kind == Kind::ToggleShowInEditor) && r.queued)
				ApplyComponent(r);
	}

	void Clear() {
		for (const ModelNode &entry : nodes)
			events.push_back({NodeEvent::NodeRemovedEvent, entry.node});
		nodes.clear();
		next_uid = 0;
	}

	std::vector<ModelNode> nodes;
	uint32_t next_uid = 0;
	std::vector<std::pair<NodeEvent::Event, Node *>> events;
	size_t collisions = 0;

private:
	ModelNode *Find(Node *node) {
		for (ModelNode &entry : nodes)
			if (entry.node == node)
				return &entry;
		return nullptr;
	}

	void ApplySceneRequest(const Request &r) {
		switch (r.kind) {
		case Kind::Add: {
			// Throws if the node has no entry, so suggested must be filled before Commit.
			uint32_t uid = suggested.at(r.node);
			if (uid == 0) {
				uid = ++next_uid;
			} else {
				// next_uid never falls below a uid already given, so ++next_uid is free. With
				// next_uid 5, a free suggestion of 9 is kept and next_uid becomes 10, so the next
				// unsuggested node gets 11. A taken suggestion of 3 gets 6 instead, and next_uid
				// becomes 7.
				if (std::any_of(nodes.begin(), nodes.end(), [&](const ModelNode &n) { return n.uid == uid; })) {
					++collisions;
					uid = ++next_uid;
				}
				if (uid >= next_uid)
					next_uid = uid + 1;
			}
			nodes.push_back({r.node, r.name, uid, true, {true, true}, {true, true}});
			events.push_back({NodeEvent::NodeAddedEvent, r.node});
			break;
		}
		case Kind::Rename:
			// The result of Find is used unchecked here and below: the node must be in the model,
			// which holds because requests other than Add go only to committed nodes, one per node
			// and frame.
			Find(r.node)->name = r.name;
			events.push_back({NodeEvent::NodeSetNameEvent, r.node});
			break;
		case Kind::SetNodeEnabled: Find(r.node)->enabled = r.value; break;
		case Kind::Remove:
			events.push_back({NodeEvent::NodeRemovedEvent, r.node});
			nodes.erase(std::find_if(nodes.begin(), nodes.end(), [&](const ModelNode &n) { return n.node == r.node; }));
			break;
		default: break;
		}
	}

	void ApplyComponent(const Request &r) {
		ModelNode *entry = Find(r.node);
		if (!entry)
			return;
		// Relies on each node holding exactly two components, in the order Make added them.
		const int index = r.node->GetComponents()[0] == r.component ? 0 : 1;
		(r.kind == Kind::ToggleEnabled ? entry->component_enabled : entry->component_shown)[index] = r.value;
	}

public:
	std::map<Node *, uint32_t> suggested;
};

// Makes the planned requests from its update tasks, one task per worker, and takes every component
// it is offered, so that component setters wait in its queue.
class DriverSystem : public SceneSystem {
public:
	explicit DriverSystem(Scene *scene) : SceneSystem("vx::test::DriverSystem"), scene(scene) {}
	const string &GetAspect() const override {
		static const string aspect("Driver");
		return aspect;
	}
	// Only queues the work. The plans must stay unchanged until the update set has finished.
	void Update(time) override {
		for (int w = 0; w < worker_count; ++w)
			GetTaskSystem()->queue(new task_member_call1<void, DriverSystem, int>(this, &DriverSystem::Work, w),
			                       GetUpdateSet());
	}

	void Work(int worker) {
		for (const Planned &p : plan[worker])
			Make(p);
	}

	std::vector<Planned> plan[worker_count];
	std::mutex order_lock; // makes a request and its record one step
	std::vector<Request> requests;
	// Keeps removed nodes alive, so the raw pointers in the requests, events and model stay valid
	// and no address is reused for a later node.
	std::vector<shared_ptr<Node>> made;

private:
	void Make(const Planned &p) {
		if (p.kind == Kind::Add) {
			// Built before taking the lock, since no other thread can see the node yet.
			shared_ptr<Node> node(new Node(p.name.c_str()));
			node->SetUid(p.uid);
			node->AddComponent(new TestComponent("A"));
			node->AddComponent(new TestComponent("B"));
			std::lock_guard<std::mutex> guard(order_lock);
			scene->AddNode(node);
			made.push_back(node);
			requests.push_back({p.kind, node, nullptr, p.name, false, false});
			return;
		}
		Component *component = p.node->GetComponents()[p.component];
		// Held across both the call and the push_back. Otherwise two workers could enter the queue
		// as A, B but be recorded as B, A, and the model would then expect other uids, node order
		// and events.
		std::lock_guard<std::mutex> guard(order_lock);
		Request r{p.kind, p.node, component, p.name, p.value, false};
		switch (p.kind) {
		case Kind::Rename: p.node->SetName(p.name.c_str()); break;
		case Kind::SetNodeEnabled: p.node->SetEnabled(p.value); break;
		case Kind::Remove: scene->RemoveNode(p.node); break;
		case Kind::ToggleEnabled:
			// Asked before the setter runs, to tell whether the model applies the value at once or
			// at the commit.
			r.queued = component->GetCallQueue() != nullptr;
			// The new value comes from the component's present state, not from the plan, so every
			// toggle is a real change.
			r.value = !component->GetEnabled();
			component->SetEnabled(r.value);
			break;
		case Kind::ToggleShowInEditor:
			r.queued = component->GetCallQueue() != nullptr;
			r.value = !component->GetShowInEditor();
			component->SetShowInEditor(r.value);
			break;
		default: break;
		}
		requests.push_back(r);
	}

	Scene *scene;
};

class EventRecorder {
public:
	void On(NodeEvent &event) { events.push_back({event.GetEvent(), event.GetNode()}); }
	std::vector<std::pair<NodeEvent::Event, Node *>> events;
};

// A failed ASSERT leaves only this function, so the caller has to check for a fatal failure
// itself. Comparing the sizes first keeps the index into the model in range.
void ExpectSceneMatches(const Scene &scene, const Model &model, const EventRecorder &recorder, int frame) {
	SCOPED_TRACE("frame " + std::to_string(frame));
	ASSERT_EQ(scene.GetNodes().size(), model.nodes.size());
	size_t i = 0;
	for (Node *node : scene.GetNodes()) {
		const ModelNode &expected = model.nodes[i++];
		ASSERT_EQ(node, expected.node);
		EXPECT_EQ(node->GetName(), expected.name.c_str());
		EXPECT_EQ(node->GetUid(), expected.uid);
		EXPECT_EQ(node->GetEnabled(), expected.enabled);
		EXPECT_EQ(scene.GetNode(expected.uid), node);
		for (int c = 0; c < 2; ++c) {
			EXPECT_EQ(node->GetComponents()[c]->GetEnabled(), expected.component_enabled[c]);
			EXPECT_EQ(node->GetComponents()[c]->GetShowInEditor(), expected.component_shown[c]);
		}
	}
	EXPECT_EQ(scene.GetNextUid(), model.next_uid);
	EXPECT_EQ(recorder.events, model.events);
}

TEST(SceneMainRoadTest, WorkersChangeTheSceneDuringTheUpdate) {
	test::RecordedLog log;
	task_system tasks;
	SetTaskSystem(&tasks);
	tasks.CreateWorkers(worker_count);
	// Declared outside the block so that the nodes outlive the scene and can be examined after it
	// is gone.
	std::vector<shared_ptr<Node>> all_nodes;
	{
		shared_ptr<Scene> scene(new Scene);
		auto *driver = new DriverSystem(scene);
		scene->AddSystem(driver);
		shared_ptr<Node> camera(new Node("camera"));
		scene->SetCurrentCamera(camera);
		EventRecorder recorder;
		scene->GetNodeSignal().Connect(&recorder, &EventRecorder::On);
		scene->Commit();
		scene->WaitCommit();
		// Drops any events of the set-up, which the model knows nothing about.
		recorder.events.clear();

		Model model;
		// Requests made, by kind and by whether a component setter waited in a queue.
		int seen[12] = {};
		// The seed fixes the random numbers but not the whole run: the order in which workers add
		// nodes varies, and with it which node gets which request.
		std::mt19937 random(68);
		int named = 0;
		for (int frame = 0; frame < frame_count; ++frame) {
			// Each committed node goes to one worker and gets at most one request per frame.
			std::vector<Node *> committed;
			for (Node *node : scene->GetNodes())
				committed.push_back(node);
			std::shuffle(committed.begin(), committed.end(), random);
			for (auto &list : driver->plan)
				list.clear();
			const size_t touched = std::min<size_t>(committed.size(), random() % 12);
			for (size_t i = 0; i < touched; ++i) {
				Planned p;
				p.node = committed[i];
				// Two of the six cases toggle the enabled state, so a third of these requests do;
				// a sixth remove a node.
				switch (random() % 6) {
				case 0:
					p.kind = Kind::Rename;
					p.name = "renamed" + std::to_string(named++);
					break;
				case 1:
					p.kind = Kind::SetNodeEnabled;
					p.value = random() % 2 == 0;
					break;
				case 2: p.kind = Kind::Remove; break;
				case 3:
				case 4:
					p.kind = Kind::ToggleEnabled;
					p.component = int(random() % 2);
					break;
				default:
					p.kind = Kind::ToggleShowInEditor;
					p.component = int(random() % 2);
					break;
				}
				driver->plan[random() % worker_count].push_back(p);
			}
			// Zero to four adds, two on average, against about 0.9 removals (5.5 touched nodes, a
			// sixth of them removed). The scene therefore grows, as the size check after the loop
			// needs.
			for (uint32_t adds = random() % 5; adds > 0; --adds) {
				Planned p;
				p.kind = Kind::Add;
				p.name = "node" + std::to_string(named++);
				// About a third of the adds suggest a uid from 1 to 200, a range small enough to
				// meet uids already in use.
				p.uid = random() % 3 == 0 ? 1 + random() % 200 : 0;
				driver->plan[random() % worker_count].push_back(p);
			}

			driver->requests.clear();
			scene->Update(time::from_ms(16));
			// Once this loop ends the tasks are done, so the requests can be read without the
			// lock.
			while (!scene->WaitUpdate(false))
				tasks.wait(driver->GetUpdateSet());
			// Runs before the commit, while GetUid still gives the suggested uid rather than the
			// one the scene settles on.
			for (const Request &r : driver->requests) {
				++seen[int(r.kind) * 2 + r.queued];
				model.ApplyAtOnce(r);
				if (r.kind == Kind::Add)
					model.suggested[r.node] = r.node->GetUid();
			}
			scene->Commit();
			ASSERT_TRUE(scene->WaitCommit());
			model.Commit(driver->requests);
			ExpectSceneMatches(*scene, model, recorder, frame);
			recorder.events.clear();
			model.events.clear();
			if (HasFatalFailure())
				break;
		}
		size_t warned = 0;
		for (const std::string &line : log.Take())
			warned += line.find("collision detected") != std::string::npos;
		EXPECT_EQ(warned, model.collisions);
		// The run covered every kind of request, queued and immediate setters and uid collisions.
		EXPECT_GT(model.collisions, 0u);
		for (Kind kind : {Kind::Add, Kind::Rename, Kind::SetNodeEnabled, Kind::Remove})
			EXPECT_GT(seen[int(kind) * 2], 0) << int(kind);
		for (Kind kind : {Kind::ToggleEnabled, Kind::ToggleShowInEditor})
			EXPECT_TRUE(seen[int(kind) * 2] > 0 && seen[int(kind) * 2 + 1] > 0) << int(kind);
		EXPECT_GT(scene->GetNodes().size(), 10u);

		// Moves the references out of the driver, so that all_nodes ends up as the sole owner and
		// the final count of 1 can hold.
		all_nodes = driver->made;
		driver->made.clear();
		scene->Clear();
		scene->Commit();
		scene->WaitCommit();
		model.Clear();
		// Here frame_count is just a label: "frame 200" in a failure means the clearing step,
		// since the loop stops at 199.
		ExpectSceneMatches(*scene, model, recorder, frame_count);
		scene->GetNodeSignal().DisconnectInstance(&recorder);
	}
	// Nothing refers to the scene or its systems any more.
	for (const shared_ptr<Node> &node : all_nodes) {
		EXPECT_EQ(node->GetScene(), nullptr);
		EXPECT_EQ(node->GetUid(), 0u);
		EXPECT_EQ(node->GetComponents().size(), 0u);
		EXPECT_EQ(node->get_refcount(), 1);
	}
	tasks.DeleteWorkers();
	SetTaskSystem(nullptr);
}

} // namespace
} // namespace vx::core
