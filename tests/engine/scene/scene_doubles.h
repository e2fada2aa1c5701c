#pragma once

// Components and systems for scene tests: a component of any aspect and readiness, and a system
// that records what the scene asks of it.

#include "engine/foundation/string.h"
#include "engine/scene/nodes/component.h"
#include "engine/scene/nodes/node.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_system.h"

#include <mutex>
#include <string>
#include <vector>

namespace vx::test {

class TestComponent : public core::Component {
public:
	explicit TestComponent(const char *aspect = "Test", core::ComponentState state = core::Ready)
	    : Component("vx::test::TestComponent"), aspect(aspect), state(state) {}
	const string &GetAspect() const override { return aspect; }
	core::ComponentState GetState() const override { return state; }

	string aspect;
	core::ComponentState state;
};

// Takes every component it is offered and records the calls by name.
class RecordingSystem : public core::SceneSystem {
public:
	explicit RecordingSystem(const char *aspect = "Recording", const char *type_name = "vx::test::RecordingSystem")
	    : SceneSystem(type_name), aspect(aspect) {}
	const string &GetAspect() const override { return aspect; }
	void Update(time dt) override {
		last_dt = dt;
		Record("Update");
	}
	void AddComponent(core::Component *component) override {
		SceneSystem::AddComponent(component);
		Record("Add " + std::string(component->GetAspect().text()));
	}
	void RemoveComponent(core::Component *component) override {
		SceneSystem::RemoveComponent(component);
		Record("Remove " + std::string(component->GetAspect().text()));
	}
	std::vector<std::string> Take() {
		std::lock_guard<std::mutex> guard(lock);
		return std::exchange(calls, {});
	}

	time last_dt;

private:
	void Record(const std::string &call) {
		std::lock_guard<std::mutex> guard(lock);
		calls.push_back(call);
	}

	string aspect;
	std::mutex lock;
	std::vector<std::string> calls;
};

// Applies what is queued, outside a frame.
inline void CommitNow(core::Scene &scene) {
	scene.Commit();
	scene.WaitCommit();
}

// Records the events of a scene's node signal as "code name" lines.
class NodeEventLog {
public:
	explicit NodeEventLog(core::Scene &scene) : scene(scene) { scene.GetNodeSignal().Connect(this, &NodeEventLog::On); }
	~NodeEventLog() { scene.GetNodeSignal().DisconnectInstance(this); }
	void On(core::NodeEvent &event) {
		events.push_back(std::to_string(event.GetEvent()) + " " +
		                 (event.GetNode() ? std::string(event.GetNode()->GetName().text()) : std::string("null")));
	}
	std::vector<std::string> Take() { return std::exchange(events, {}); }

private:
	core::Scene &scene;
	std::vector<std::string> events;
};

} // namespace vx::test
