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
// indexed by the transform's slot. Slots are never reused, so a slot always names the same three
// matrices. At every commit it runs the queued setters, applies the world matrices handed in from
// outside, recomputes the moving nodes level by level from the roots down (batches of one level in
// parallel) and then lets the modifiers rewrite their nodes' current matrices.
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

	// The parts of the commit, for its tasks.
	void ApplyQueued();
	void BuildLevels();
	void RunBatch(Transform *const *transforms, uint32_t count);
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
	// The nodes of the last commit in depth order, and its levels.
	std::vector<Transform *> sorted_transforms;
	// Per slot, worked out once per commit (stamped) before any batch runs: the depth and the slot
	// of the parent whose next matrix the transform follows, so that neither the depth count nor
	// the batches walk the nodes of the chain above.
	static constexpr uint32_t no_parent = ~0u;
	static constexpr uint32_t free_parent = ~0u - 1; // a parent that no system holds
	std::vector<uint32_t> slot_depth;
	std::vector<uint32_t> slot_stamp;
	std::vector<uint32_t> slot_parent;
	uint32_t stamp = 0;
	std::vector<Level> levels;
	// The levels stay as they are from commit to commit until the hierarchy changes; a parent node
	// that this system does not hold can change unseen, so a hierarchy with one is worked out
	// every time.
	std::atomic<bool> hierarchy_changed{true};
	bool has_outside_parents = false;
};

} // namespace vx::core
