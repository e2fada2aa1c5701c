/*
 * Maps document uids to the nodes made for them during a scene read. Entries stay in the order
 * first recorded, with a reference to each node at the same position in a parallel array. A uid
 * leads to its position through a dense table or, when it lies beyond that table's reach, through
 * a hash map.
 */
#include "engine/scene/documents/scene_deserialization_context.h"

#include "engine/render_system/render_system.h"
#include "engine/scene/nodes/node.h"

#include <algorithm>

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
	const int64_t known = FindPosition(uid);
	// A repeated uid keeps its position; entry and reference change together so that the raw
	// pointer stays backed.
	if (known >= 0) {
		uid_map[uint32_t(known)].node = node;
		held_nodes[size_t(known)] = node;
		return;
	}
	const uint32_t position = uid_map.size();
	// The table of uids grows by doubling, and only as far as a few times the entries (and 64k)
	// reach: one large uid must not claim a large table.
	const uint64_t reach = 4 * (uint64_t(position) + 1) + 65536;
	// For the first entry reach is 65540: uid 1 sizes the table to 2, while uid 70000 goes to the
	// hash map.
	if (uid >= dense_positions.size() && uid < reach)
		dense_positions.resize(
		    size_t(std::min<uint64_t>(reach, std::max<uint64_t>(uid + 1, 2 * dense_positions.size()))));
	if (uid < dense_positions.size())
		dense_positions[uid] = position + 1;
	else
		position_of_uid.emplace(uid, position);
	uid_map.push_back({uid, node});
	held_nodes.emplace_back(node);
}

int64_t SceneDeserializationContext::FindPosition(uint32_t uid) const {
	// A zero slot does not prove the uid absent: it may have gone into the hash map before the
	// table grew past it, so the search continues there.
	if (uid < dense_positions.size() && dense_positions[uid] != 0)
		return int64_t(dense_positions[uid]) - 1;
	if (position_of_uid.empty())
		return -1;
	auto known = position_of_uid.find(uid);
	return known == position_of_uid.end() ? -1 : int64_t(known->second);
}

Node *SceneDeserializationContext::FindNode(uint32_t uid) const {
	const int64_t position = FindPosition(uid);
	return position < 0 ? nullptr : uid_map[uint32_t(position)].node;
}

void SceneDeserializationContext::GetNodes(shared_array_list<Node *> &out) const {
	for (const UidEntry &entry : uid_map)
		out.push_back(entry.node);
}

} // namespace vx::core
