#pragma once

#include "engine/foundation/shared_object.h"
#include "engine/foundation/string.h"
#include "engine/scene/nodes/component.h"

#include <atomic>
#include <cstdint>

namespace vx::core {

class Group;

// Places the content of a scene document under its node: the instance system reads the document
// when it takes the component, keeps the nodes it made in a group and hangs the document's roots
// under the node; it removes them when it lets the component go.
class Instance : public Component {
public:
	enum LoadState : uint8_t { LoadStateNoFailure = 1, LoadStateFailed = 2 };

	Instance();
	// The instantiated nodes stay where they are.
	~Instance() override;

	const string &GetAspect() const override;
	// Failed once an instantiation has failed, for good; Ready without a path or with a group;
	// NotReady while a path waits for its first instantiation.
	ComponentState GetState() const override;

	string GetPath() const { return path; }
	// Deferred; stores the path and has the systems take the component afresh, so that the
	// document is read again at the scene commit after the one that applied the path.
	void SetPath(const string &value);
	// The group of the last successful instantiation, or null; no reference is taken.
	Group *GetGroup() const { return group.get(); }
	uint8_t GetLoadState() const { return load_state.load(std::memory_order_relaxed); }

	// The applying body of SetPath.
	void CommitSetPath(string value);

	// For the instance system.
	void SetGroup(Group *nodes);
	void MarkFailed() { load_state.store(LoadStateFailed, std::memory_order_relaxed); }

private:
	string path;
	shared_ptr<Group> group;
	std::atomic<uint8_t> load_state{LoadStateNoFailure};
};

} // namespace vx::core
