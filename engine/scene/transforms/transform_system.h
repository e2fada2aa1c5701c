#pragma once

#include "engine/math/matrix4.h"
#include "engine/scene/scene_system.h"
#include "engine/scene/transforms/transform.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace vx {
class task;
}

namespace vx::core {

class Node;
class Transform;
class TransformModifier;

// Keeps three world matrices per Transform it holds (previous, current, being computed) in lists
// indexed by the transform's slot. The slot of a removed Transform goes to the next one added, so
// that a scene spawning and removing nodes every frame keeps its lists at the count it holds at
// once; whoever kept a slot learns of the change through its node (PlaceChanged). At every commit
// it runs the queued setters, applies the world matrices handed in from outside, recomputes the
// moving nodes level by level from the roots down (batches of one level in parallel) and then lets
// the modifiers rewrite their nodes' current matrices. A moving node's
// local matrix is kept from commit to commit and built again only after a setter changed it, and
// the depth order only after the hierarchy changed.
class TransformSystem : public SceneSystem {
public:
	static constexpr uint32_t batch_size = 512;

	TransformSystem();
	~TransformSystem() override;

	const string &GetAspect() const override;
	void Commit() override;
	void AddComponent(Component *component) override;
	void RemoveComponent(Component *component) override;
	// The panel's labelled values, drawn by DrawDebugPanel as GUI label texts.
	void DrawDebugPanel(render::RenderSystem &render_system) override;
	struct PanelValue {
		const char *label;
		string value;
	};
	std::vector<PanelValue> GetDebugPanelValues() const;

	// A setter of the transform in that slot changed its local values: its local matrix is built
	// again at the next commit that computes it.
	void MarkLocalChanged(uint32_t slot) {
		if (slot < local_changed.size())
			local_changed[slot] = 1;
	}

	// next_world at t's slot from t's local values and its parent's next_world (the parent's local
	// matrix when no system holds the parent; none when another system holds it).
	void ComputeTransform(Transform *t);
	// previous_world <- world <- next_world at t's slot.
	void CommitTransform(Transform *t);

	// The entry for outside code that computes world matrices itself (physics): safe from any
	// thread. The matrix becomes t's next world matrix and t's local values follow it, in the
	// commit task of the next commit, before any level is computed; a record handed in while that
	// task is running waits for the commit after. Ignored when this system does not hold t then.
	void QueueWorldMatrix(Transform *t, const Matrix4 &world);
	// A transform held here took another parent: the levels are worked out again at the next
	// commit. Adding and removing transforms does the same by itself.
	void MarkHierarchyChanged() { hierarchy_changed.store(true, std::memory_order_release); }

	uint32_t GetSlotCount() const { return uint32_t(world.size()); }
	Matrix4 GetWorldAt(uint32_t slot) const { return world[slot]; }
	// The current matrices by slot; they move only when transforms are added (at a commit).
	const Matrix4 *GetWorldData() const { return world.data(); }
	Matrix4 GetPreviousWorldAt(uint32_t slot) const { return previous_world[slot]; }
	Matrix4 GetNextWorldAt(uint32_t slot) const { return next_world[slot]; }
	// In list order.
	std::vector<Node *> GetTransformedNodes() const;
	uint32_t GetTransformedNodeCount() const { return uint32_t(listed.size()); }
	const std::vector<TransformModifier *> &GetModifiers() const { return modifiers; }
	// The depth of each level of the last commit and its batch sizes, in running order.
	struct LevelRecord {
		uint32_t depth;
		std::vector<uint32_t> batches;
	};
	std::vector<LevelRecord> GetLastLevels() const;
	// The transforms of the moving nodes of the last commit in depth order; the batches cut this
	// list in turn.
	Transform *const *GetSortedTransforms() const { return sorted_transforms.data(); }

	// The parts of the commit, for its tasks. A batch is count entries of the sorted list from
	// first on.
	void ApplyQueued();
	void BuildLevels();
	void RunBatch(uint32_t first, uint32_t count);
	void RunModifiers();

private:
	struct NextWorldMatrix {
		shared_ptr<Transform> transform;
		Matrix4 world;
	};
	struct Batch {
		uint32_t first;
		uint32_t count;
	};
	struct Level {
		uint32_t depth;
		std::vector<Batch> batches;
	};

	// The transform of the parent whose next_world a child is computed from, or null for a root.
	Transform *HeldParent(const Transform *t) const;
	uint32_t Depth(Node *node) const;
	// The depth of a transform held here, filling the slots of its chain on the way.
	uint32_t SlotDepth(Transform *t);
	void PackTransformedNodes();

	std::mutex next_world_lock;
	std::vector<NextWorldMatrix> next_world_matrices;
	// Removal leaves a hole (null) that the next commit, or enough holes, packs away, so that
	// removing many nodes stays linear; listed finds a node's entry.
	std::vector<Node *> transformed_nodes;
	std::unordered_map<Node *, uint32_t> listed;
	std::vector<TransformModifier *> modifiers;
	std::vector<Matrix4> previous_world;
	std::vector<Matrix4> world;
	std::vector<Matrix4> next_world;
	// Slots of removed transforms, taken again by the next added.
	std::vector<uint32_t> free_slots;
	// Per slot: set when a setter changed the values of the transform there (or the slot took a
	// transform), so that its local matrix is built again; cleared once it is.
	std::vector<uint8_t> local_changed;
	// The nodes of the last commit in depth order, and its levels. Beside each, in the same order,
	// what its batch reads and writes, so that a batch walks arrays front to back as a plain loop
	// over a hierarchy does: its slot; the slot of the parent it follows (or no_parent,
	// free_parent) and that parent's place in this order (not_sorted for a parent that does not
	// move); its local matrix, kept from commit to commit until one of its setters changes its
	// values (a node that does not move relative to its parent then costs one product, not a
	// rotation built from its angles); and its world matrix of this commit.
	static constexpr uint32_t not_sorted = ~0u;
	std::vector<Transform *> sorted_transforms;
	std::vector<uint32_t> sorted_slots;
	std::vector<uint32_t> sorted_parents;
	std::vector<uint32_t> sorted_parent_places;
	std::vector<Matrix4> sorted_local;
	std::vector<Matrix4> sorted_world;
	// Per slot, worked out once per commit (stamped) before any batch runs: the depth and the slot
	// of the parent whose next matrix the transform follows, so that neither the depth count nor
	// the batches walk the nodes of the chain above.
	static constexpr uint32_t no_parent = ~0u;
	static constexpr uint32_t free_parent = ~0u - 1; // a parent that no system holds
	std::vector<uint32_t> slot_depth;
	std::vector<uint32_t> slot_stamp;
	std::vector<uint32_t> slot_parent;
	std::vector<uint32_t> slot_place; // in the sorted lists, or not_sorted
	uint32_t stamp = 0;
	std::vector<Level> levels;
	// The levels stay as they are from commit to commit until the hierarchy changes; a parent node
	// that this system does not hold can change unseen, so a hierarchy with one is worked out
	// every time.
	std::atomic<bool> hierarchy_changed{true};
	bool has_outside_parents = false;
};

} // namespace vx::core
