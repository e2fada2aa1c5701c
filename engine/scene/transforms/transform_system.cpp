#include "engine/scene/transforms/transform_system.h"

#include "engine/foundation/format.h"
#include "engine/imgui/dear_imgui.h"
#include "engine/reflection/type_registry.h"
#include "engine/scene/nodes/node.h"
#include "engine/scene/transforms/transform.h"
#include "engine/scene/transforms/transform_modifier.h"
#include "engine/scene/transforms/transform_tasks.h"
#include "engine/task_system/task_system.h"

#include <algorithm>
#include <cstdio>

namespace vx::core {

namespace {

const string transform_system_aspect("Transform");

const Type *TransformType() {
	static const Type *const type = GetTypeRegistry().GetType("vx::core::Transform");
	return type;
}

} // namespace

TransformSystem::TransformSystem() : SceneSystem("vx::core::TransformSystem") {}

TransformSystem::~TransformSystem() {
	for (Node *node : transformed_nodes)
		if (node)
			node->remove_ref();
	for (Transform *t : sorted_transforms)
		t->remove_ref();
}

const string &TransformSystem::GetAspect() const { return transform_system_aspect; }

void TransformSystem::Commit() {
	task_system *tasks = GetTaskSystem();
	if (!tasks) {
		// Nothing to run tasks: the whole commit on this thread.
		ApplyQueued();
		BuildLevels();
		for (const Level &level : levels)
			for (const Batch &batch : level.batches)
				RunBatch(batch.first, batch.count);
		RunModifiers();
		return;
	}
	tasks->queue(MakeTransformCommitTask(this), GetCommitSet());
}

void TransformSystem::AddComponent(Component *component) {
	if (!component || component->GetSceneSystem())
		return;
	const string &aspect = component->GetAspect();
	if (aspect == "Transform") {
		// Another class answering the aspect has no slot to keep.
		if (component->GetConcreteType() != TransformType())
			return;
		auto *t = static_cast<Transform *>(component);
		SceneSystem::AddComponent(t);
		MarkHierarchyChanged();
		uint32_t slot = 0;
		if (!free_slots.empty()) {
			slot = free_slots.back();
			free_slots.pop_back();
		} else {
			slot = uint32_t(previous_world.size());
			previous_world.push_back(Matrix4::Identity);
			world.push_back(Matrix4::Identity);
			next_world.push_back(Matrix4::Identity);
			local_changed.push_back(1);
		}
		t->Hold(this, slot);
		// Whatever local matrix the slot kept was another transform's.
		local_changed[slot] = 1;
		ComputeTransform(t);
		world[slot] = next_world[slot];
		previous_world[slot] = next_world[slot];
		// Decided once: a node that becomes static or gains a body later keeps this choice.
		Node *node = t->GetNode();
		if (node && !node->GetIsStatic() && !node->GetComponent("Dynamics") && !listed.count(node)) {
			// Held while listed: a scene that ends drops its components without telling its
			// systems, and this list must never reach a node freed with it.
			node->add_ref();
			listed.emplace(node, uint32_t(transformed_nodes.size()));
			transformed_nodes.push_back(node);
			t->listed_node = node;
		}
	} else if (aspect == "TransformModifier") {
		auto *modifier = dynamic_cast<TransformModifier *>(component);
		if (!modifier)
			return;
		SceneSystem::AddComponent(modifier);
		modifiers.push_back(modifier);
	}
}

void TransformSystem::RemoveComponent(Component *component) {
	if (!component || component->GetSceneSystem() != this)
		return;
	const string &aspect = component->GetAspect();
	if (aspect == "Transform") {
		auto *t = static_cast<Transform *>(component);
		MarkHierarchyChanged();
		auto found = listed.find(t->listed_node);
		t->listed_node = nullptr;
		if (found != listed.end()) {
			Node *node = found->first;
			transformed_nodes[found->second] = nullptr;
			listed.erase(found);
			if (transformed_nodes.size() > 2 * listed.size() + 64)
				PackTransformedNodes();
			node->remove_ref();
		}
		free_slots.push_back(t->slot);
		t->Hold(nullptr, t->slot);
	} else if (aspect == "TransformModifier") {
		modifiers.erase(std::remove(modifiers.begin(), modifiers.end(), component), modifiers.end());
	}
	SceneSystem::RemoveComponent(component);
}

void TransformSystem::PackTransformedNodes() {
	if (transformed_nodes.size() == listed.size())
		return;
	uint32_t kept = 0;
	for (Node *node : transformed_nodes)
		if (node) {
			listed[node] = kept;
			transformed_nodes[kept++] = node;
		}
	transformed_nodes.resize(kept);
}

std::vector<Node *> TransformSystem::GetTransformedNodes() const {
	std::vector<Node *> out;
	out.reserve(listed.size());
	for (Node *node : transformed_nodes)
		if (node)
			out.push_back(node);
	return out;
}

Transform *TransformSystem::HeldParent(const Transform *t) const {
	Node *parent = t->GetParent();
	Transform *p = parent ? parent->GetTransform() : nullptr;
	if (!p)
		return nullptr;
	// A parent of another system has its slot in that system's lists: the child is a root here.
	const TransformSystem *holder = p->GetTransformSystem();
	return holder == nullptr || holder == this ? p : nullptr;
}

void TransformSystem::ComputeTransform(Transform *t) {
	if (!t || t->GetTransformSystem() != this)
		return;
	const Matrix4 local = t->GetLocal();
	Matrix4 &out = next_world[t->slot];
	if (const Transform *p = HeldParent(t))
		out = (p->GetTransformSystem() == this ? next_world[p->slot] : p->GetLocal()) * local;
	else
		out = local;
}

void TransformSystem::CommitTransform(Transform *t) {
	if (!t || t->GetTransformSystem() != this)
		return;
	previous_world[t->slot] = world[t->slot];
	world[t->slot] = next_world[t->slot];
}

void TransformSystem::QueueWorldMatrix(Transform *t, const Matrix4 &matrix) {
	if (!t)
		return;
	std::lock_guard<std::mutex> guard(next_world_lock);
	next_world_matrices.push_back({shared_ptr<Transform>(t), matrix});
}

void TransformSystem::ApplyQueued() {
	commit_queue.execute_lock();
	std::vector<NextWorldMatrix> records;
	{
		std::lock_guard<std::mutex> guard(next_world_lock);
		records.swap(next_world_matrices);
	}
	for (NextWorldMatrix &record : records) {
		Transform *t = record.transform.get();
		if (t->GetTransformSystem() != this)
			continue;
		next_world[t->slot] = record.world;
		t->CommitSetWorld(record.world);
		// A node the levels do not compute (static, or moved by physics) shows the matrix now.
		Node *node = t->GetNode();
		if (!node || !listed.count(node))
			CommitTransform(t);
	}
}

uint32_t TransformSystem::Depth(Node *node) const {
	// Every counted level is a transform of this system or a free one, so a count past the number
	// of slots can only come from a cycle; it stops there.
	const auto limit = uint32_t(world.size()) + 1;
	uint32_t depth = 0;
	for (Node *at = node; at && depth <= limit;) {
		const Transform *t = at->GetTransform();
		if (!t)
			break;
		++depth;
		const Transform *p = HeldParent(t);
		at = p ? t->GetParent() : nullptr;
	}
	return depth;
}

uint32_t TransformSystem::SlotDepth(Transform *t) {
	// Up the chain until a slot already worked out in this commit, a root, or a parent that no
	// system holds (whose own chain is counted by a plain walk).
	thread_local std::vector<Transform *> chain;
	chain.clear();
	uint32_t base = 0;
	for (Transform *at = t;;) {
		const uint32_t s = at->slot;
		if (slot_stamp[s] == stamp) {
			base = slot_depth[s];
			break;
		}
		chain.push_back(at);
		Transform *p = HeldParent(at);
		if (!p) {
			slot_parent[s] = no_parent;
			// A parent node outside this system can gain a transform or lose its system unseen.
			if (at->GetParent())
				has_outside_parents = true;
			break;
		}
		if (p->GetTransformSystem() != this) {
			slot_parent[s] = free_parent;
			has_outside_parents = true;
			base = Depth(at->GetParent());
			break;
		}
		slot_parent[s] = p->slot;
		// Longer than every slot: a cycle made behind the parent setter's back. Counted as a root.
		if (chain.size() > world.size()) {
			slot_parent[s] = no_parent;
			break;
		}
		at = p;
	}
	for (size_t i = chain.size(); i-- > 0;) {
		const uint32_t s = chain[i]->slot;
		slot_depth[s] = ++base;
		slot_stamp[s] = stamp;
	}
	return slot_depth[t->slot];
}

void TransformSystem::BuildLevels() {
	// Unchanged since the last commit: the same order and parent slots hold.
	if (!hierarchy_changed.exchange(false, std::memory_order_acq_rel) && !has_outside_parents)
		return;
	PackTransformedNodes();
	levels.clear();
	has_outside_parents = false;
	++stamp;
	slot_depth.resize(world.size());
	slot_stamp.resize(world.size(), 0);
	slot_parent.resize(world.size(), no_parent);
	struct Entry {
		uint32_t depth;
		Transform *transform;
	};
	std::vector<Entry> entries, other;
	entries.reserve(transformed_nodes.size());
	for (Node *node : transformed_nodes) {
		// A node whose cached Transform is not one of this system's has nothing to compute here.
		Transform *t = node->GetTransform();
		if (t && t->GetTransformSystem() == this)
			entries.push_back({SlotDepth(t), t});
	}
	const auto count = uint32_t(entries.size());
	other.resize(count);
	// Least significant byte first, four passes: stable and linear in the node count. A pass in
	// which every key has the same byte would leave the order as it is, and is skipped.
	for (uint32_t shift = 0; shift < 32; shift += 8) {
		uint32_t starts[257] = {};
		for (const Entry &entry : entries)
			++starts[((entry.depth >> shift) & 0xff) + 1];
		bool one_bucket = false;
		for (uint32_t b = 1; b < 257; ++b)
			one_bucket = one_bucket || starts[b] == count;
		if (one_bucket)
			continue;
		for (uint32_t b = 1; b < 257; ++b)
			starts[b] += starts[b - 1];
		for (const Entry &entry : entries)
			other[starts[(entry.depth >> shift) & 0xff]++] = entry;
		entries.swap(other);
	}
	// The kept levels are held: a transform taken off its node where no system sees it (after its
	// scene has ended) stays readable until the next rebuild lets it go.
	for (uint32_t i = 0; i < count; ++i)
		entries[i].transform->add_ref();
	for (Transform *t : sorted_transforms)
		t->remove_ref();
	sorted_transforms.resize(count);
	sorted_slots.resize(count);
	sorted_parents.resize(count);
	sorted_parent_places.resize(count);
	sorted_local.resize(count);
	sorted_world.resize(count);
	// The place of each sorted slot, by slot, for the children to find their parent's; every local
	// matrix is built again in its new place.
	slot_place.assign(world.size(), not_sorted);
	for (uint32_t i = 0; i < count; ++i) {
		const uint32_t s = entries[i].transform->slot;
		slot_place[s] = i;
		local_changed[s] = 1;
	}
	for (uint32_t i = 0; i < count; ++i) {
		const uint32_t s = entries[i].transform->slot, p = slot_parent[s];
		sorted_transforms[i] = entries[i].transform;
		sorted_slots[i] = s;
		sorted_parents[i] = p;
		sorted_parent_places[i] = p == no_parent || p == free_parent ? not_sorted : slot_place[p];
		if (levels.empty() || levels.back().depth != entries[i].depth)
			levels.push_back({entries[i].depth, {}});
		std::vector<Batch> &batches = levels.back().batches;
		if (batches.empty() || batches.back().count == batch_size)
			batches.push_back({i, 0});
		++batches.back().count;
	}
}

void TransformSystem::RunBatch(uint32_t first, uint32_t count) {
	// Every transform here is held by this system and its parent slot is this commit's; a parent
	// that moves comes in an earlier level, so its matrix of this commit is there already.
	for (uint32_t i = first; i < first + count; ++i) {
		const uint32_t s = sorted_slots[i], p = sorted_parents[i];
		Matrix4 &out = sorted_world[i];
		if (p == free_parent) {
			ComputeTransform(sorted_transforms[i]);
			out = next_world[s];
		} else {
			if (local_changed[s]) {
				sorted_local[i] = sorted_transforms[i]->GetLocal();
				local_changed[s] = 0;
			}
			if (p == no_parent) {
				out = sorted_local[i];
			} else {
				const uint32_t place = sorted_parent_places[i];
				out = (place != not_sorted ? sorted_world[place] : next_world[p]) * sorted_local[i];
			}
			next_world[s] = out;
		}
		previous_world[s] = world[s];
		world[s] = out;
	}
}

void TransformSystem::RunModifiers() {
	for (TransformModifier *modifier : modifiers) {
		Node *node = modifier->GetNode();
		Transform *t = node ? node->GetTransform() : nullptr;
		if (t && t->GetTransformSystem() == this)
			modifier->Modify(world[t->slot]);
	}
}

std::vector<TransformSystem::LevelRecord> TransformSystem::GetLastLevels() const {
	std::vector<LevelRecord> out;
	for (const Level &level : levels) {
		LevelRecord record{level.depth, {}};
		for (const Batch &batch : level.batches)
			record.batches.push_back(batch.count);
		out.push_back(std::move(record));
	}
	return out;
}

std::vector<TransformSystem::PanelValue> TransformSystem::GetDebugPanelValues() const {
	char nodes[16], count[16];
	std::snprintf(nodes, sizeof(nodes), "%d", int(listed.size()));
	std::snprintf(count, sizeof(count), "%d", int(modifiers.size()));
	return {{"# Transformed nodes", string(nodes)}, {"# Transform modifiers", string(count)}};
}

void TransformSystem::DrawDebugPanel(render::RenderSystem &) {
	DearImGui *gui = GetDearImGui();
	if (!gui)
		return;
	for (const PanelValue &value : GetDebugPanelValues())
		gui->LabelText(value.label, value.value.c_str());
}

} // namespace vx::core
