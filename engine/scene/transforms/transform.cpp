#include "engine/scene/transforms/transform.h"

#include "engine/foundation/format.h"
#include "engine/foundation/log.h"
#include "engine/scene/nodes/fixed_block_pool.h"
#include "engine/scene/nodes/node.h"
#include "engine/scene/nodes/node_event.h"
#include "engine/scene/scene.h"
#include "engine/scene/transforms/transform_system.h"

namespace vx::core {

namespace {

// Made on first use and kept to the end of the process, so that a transform released during the
// process's own teardown still finds its pool.
fixed_block_pool &TransformPool() {
	static fixed_block_pool *const pool = new fixed_block_pool(sizeof(Transform));
	return *pool;
}

const string transform_aspect("Transform");

} // namespace

void *Transform::operator new(size_t size) noexcept { return TransformPool().Allocate(size); }
void Transform::operator delete(void *memory) { TransformPool().Free(memory); }
size_t Transform::GetPoolChunkSize() { return TransformPool().GetChunkSize(); }

Transform::Transform() : Component("vx::core::Transform") {}

Transform::Transform(const Vector3 &position, const Vector3 &rotation, const Vector3 &scale)
    : Component("vx::core::Transform"), position(position), rotation(rotation), scale(scale) {}

Transform::Transform(const Matrix4 &world) : Component("vx::core::Transform") { SetWorld(world); }

Transform::~Transform() { shared_object::release_weak_block(parent_block); }

const string &Transform::GetAspect() const { return transform_aspect; }

void Transform::SetPosition(const Vector3 &value) { Defer(&Transform::CommitSetPosition, value); }
void Transform::SetRotation(const Vector3 &value) { Defer(&Transform::CommitSetRotation, value); }
void Transform::SetScale(const Vector3 &value) { Defer(&Transform::CommitSetScale, value); }
// The queued call holds the new parent, so that a parent released before the commit is still
// there to be linked (and then seen dead).
void Transform::SetParent(Node *node) { Defer(&Transform::CommitSetParent, shared_ptr<Node>(node)); }
void Transform::SetLocal(const Matrix4 &local) { Defer(&Transform::CommitSetLocal, local); }
void Transform::SetWorld(const Matrix4 &world) { Defer(&Transform::CommitSetWorld, world); }
void Transform::OffsetWorld(const Matrix4 &offset) { SetWorld(GetWorld() * offset); }

Node *Transform::GetParent() const {
	return parent_block && parent_block->alive.load(std::memory_order_acquire) != 0 ? parent : nullptr;
}

Matrix4 Transform::GetLocal() const {
	return Matrix4::TransformationMatrix(position, Matrix3::FromEuler(rotation, math::RotationOrderYXZ), scale);
}

TransformSystem *Transform::GetTransformSystem() const {
	// A system that dropped the component without telling it (a scene's end) no longer counts.
	if (holder && static_cast<SceneSystem *>(holder) == GetSceneSystem() && slot < holder->GetSlotCount())
		return holder;
	return nullptr;
}

Matrix4 Transform::GetWorld() const {
	if (const TransformSystem *system = GetTransformSystem())
		return system->GetWorldAt(slot);
	return GetLocal();
}

Matrix4 Transform::GetPreviousWorld() const {
	if (const TransformSystem *system = GetTransformSystem())
		return system->GetPreviousWorldAt(slot);
	return GetLocal();
}

void Transform::Hold(TransformSystem *system, uint32_t new_slot) {
	holder = system;
	slot = new_slot;
	Node *node = GetNode();
	if (node && node->GetTransform() == this)
		node->PlaceChanged();
}

void Transform::CommitSetParent(shared_ptr<Node> held) {
	// A link that makes the node its own ancestor would leave the hierarchy without a root: the
	// old parent stays. The walk is bounded in case links were made racing from several threads.
	Node *node = held.get();
	Node *own = GetNode();
	bool cycle = false;
	uint32_t steps = 0;
	for (Node *above = node; above; above = above->GetTransform() ? above->GetTransform()->GetParent() : nullptr) {
		if (above == own || above->GetTransform() == this || ++steps > max_parent_chain) {
			cycle = true;
			break;
		}
	}
	if (cycle) {
		warn(format("Transform of node '%1' cannot take a descendant or itself as its parent")
		         .arg(own ? own->GetName() : string())
		         .c_str());
	} else {
		weak_block *old = parent_block;
		parent = node;
		parent_block = node ? node->acquire_weak_block() : nullptr;
		shared_object::release_weak_block(old);
		if (TransformSystem *system = GetTransformSystem())
			system->MarkHierarchyChanged();
	}
	if (own) {
		if (Scene *scene = own->GetScene()) {
			NodeEvent event(NodeEvent::NodeSetParentEvent, own);
			scene->GetNodeSignal().Emit(event);
		}
	}
}

void Transform::CommitSetLocal(Matrix4 local) { local.Decompose(&position, &scale, &rotation, math::RotationOrderYXZ); }

void Transform::CommitSetWorld(Matrix4 world) {
	Matrix4 local = world;
	if (Node *above = GetParent())
		if (const Transform *parent_transform = above->GetTransform())
			local = parent_transform->GetWorld().InversedFast() * world;
	local.Decompose(&position, &scale, &rotation, math::RotationOrderYXZ);
}

} // namespace vx::core
