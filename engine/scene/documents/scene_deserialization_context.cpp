#include "engine/scene/documents/scene_deserialization_context.h"

#include "engine/render_system/render_system.h"
#include "engine/scene/nodes/node.h"

namespace vx::core {

namespace {

const string context_name("SceneDeserializationContext");

} // namespace

SceneDeserializationContext::SceneDeserializationContext(render::RenderSystem *render_system, bool instantiating)
    : render_system(render_system), instantiating(instantiating) {}

SceneDeserializationContext::~SceneDeserializationContext() = default;

const string &SceneDeserializationContext::GetName() const { return context_name; }

void SceneDeserializationContext::RecordNode(uint32_t uid, Node *node) {
	if (!node)
		return;
	auto known = position_of_uid.find(uid);
	if (known != position_of_uid.end()) {
		uid_map[known->second].node = node;
		held_nodes[known->second] = node;
		return;
	}
	position_of_uid.emplace(uid, uid_map.size());
	uid_map.push_back({uid, node});
	held_nodes.emplace_back(node);
}

Node *SceneDeserializationContext::FindNode(uint32_t uid) const {
	auto known = position_of_uid.find(uid);
	return known == position_of_uid.end() ? nullptr : uid_map[known->second].node;
}

void SceneDeserializationContext::GetNodes(shared_array_list<Node *> &out) const {
	for (const UidEntry &entry : uid_map)
		out.push_back(entry.node);
}

} // namespace vx::core
