#pragma once

#include "engine/foundation/array_list.h"
#include "engine/foundation/shared_object.h"
#include "engine/foundation/string.h"
#include "engine/reflection/serialization_context.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace vx::render {
class RenderSystem;
}

namespace vx::core {

class Node;

// What a scene document read carries through the generic reader: the render system that render
// resources load through, whether the document is being instantiated under a node (scene-level
// content and the camera are then left out), and the nodes the read made, by their document uid.
class SceneDeserializationContext : public DeserializationContext {
public:
	struct UidEntry {
		uint32_t uid;
		Node *node;
	};

	explicit SceneDeserializationContext(render::RenderSystem *render_system, bool instantiating = false);
	~SceneDeserializationContext() override;
	SceneDeserializationContext(const SceneDeserializationContext &) = delete;
	SceneDeserializationContext &operator=(const SceneDeserializationContext &) = delete;

	// "SceneDeserializationContext".
	const string &GetName() const override;

	render::RenderSystem *GetRenderSystem() const { return render_system.get(); }
	bool IsInstantiating() const { return instantiating; }

	// Records the node made for a document uid: an entry of that uid gets the new node, otherwise
	// one is appended. The map holds a reference on each node it names.
	void RecordNode(uint32_t uid, Node *node);
	// The node recorded for a document uid, or null; no scan of the map.
	Node *FindNode(uint32_t uid) const;
	// The position of a document uid's entry in the map, or -1.
	int64_t FindPosition(uint32_t uid) const;
	const array_list<UidEntry> &GetUidMap() const { return uid_map; }
	// Appends every recorded node, in map order, with a reference each.
	void GetNodes(shared_array_list<Node *> &out) const;

	shared_ptr<render::RenderSystem> render_system;
	bool instantiating;
	// The path of the document being read, for messages; empty when it has none (an object).
	string document;

private:
	array_list<UidEntry> uid_map;
	// One reference per map entry, at the entry's position.
	std::vector<shared_ptr<Node>> held_nodes;
	// By uid, the entry's position + 1 (0: none) for the uids up to a bound that the count of
	// entries sets, since documents number their nodes from 1 up; the map holds the others.
	std::vector<uint32_t> dense_positions;
	std::unordered_map<uint32_t, uint32_t> position_of_uid;
};

} // namespace vx::core
