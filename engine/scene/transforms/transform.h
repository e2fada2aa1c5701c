#pragma once

#include "engine/math/matrix4.h"
#include "engine/math/vector3.h"
#include "engine/scene/nodes/component.h"

#include <cstddef>
#include <cstdint>

namespace vx {
struct weak_block;
}

namespace vx::core {

class Node;
class TransformSystem;

// Places a node: a local position, Euler rotation (order YXZ), per-axis scale and a weak link to a
// parent node. While a transform system holds it, its world matrices live in that system and are
// recomputed at every commit; otherwise its world matrix is its local one. Children are found by
// searching the nodes whose Transform names a given parent.
class Transform : public Component {
public:
	// Longer parent chains are taken for cycles.
	static constexpr uint32_t max_parent_chain = 1u << 24;

	Transform();
	explicit Transform(const Vector3 &position, const Vector3 &rotation = Vector3::Zero,
	                   const Vector3 &scale = Vector3::One);
	explicit Transform(const Matrix4 &world);
	~Transform() override;

	// From the transform pool.
	static void *operator new(size_t size) noexcept;
	static void operator delete(void *memory);
	static size_t GetPoolChunkSize();

	const string &GetAspect() const override;

	Vector3 GetPosition() const { return position; }
	Vector3 GetRotation() const { return rotation; }
	Vector3 GetScale() const { return scale; }
	void SetPosition(const Vector3 &value);
	void SetRotation(const Vector3 &value);
	void SetScale(const Vector3 &value);
	// The parent while it lives, else null; takes no reference.
	Node *GetParent() const;
	void SetParent(Node *node);

	Matrix4 GetLocal() const;
	// The holding system's matrix at the last commit (the commit before that for the previous
	// one); the local matrix when no system holds the transform.
	Matrix4 GetWorld() const;
	Matrix4 GetPreviousWorld() const;
	void SetLocal(const Matrix4 &local);
	void SetWorld(const Matrix4 &world);
	// SetWorld of GetWorld·offset, with the world read now.
	void OffsetWorld(const Matrix4 &offset);

	// The holding system, when it is the one the component is bound to; else null.
	TransformSystem *GetTransformSystem() const;
	uint32_t GetSlot() const { return slot; }
	// For the transform system that takes the component.
	void Hold(TransformSystem *system, uint32_t new_slot);

	// The applying bodies of the setters.
	void CommitSetPosition(Vector3 value) { position = value; }
	void CommitSetRotation(Vector3 value) { rotation = value; }
	void CommitSetScale(Vector3 value) { scale = value; }
	void CommitSetParent(shared_ptr<Node> node);
	void CommitSetLocal(Matrix4 local);
	void CommitSetWorld(Matrix4 world);

private:
	friend class TransformSystem;

	Vector3 position = Vector3::Zero;
	Vector3 rotation = Vector3::Zero;
	Vector3 scale = Vector3::One;
	uint32_t slot = 0;
	// A weak link: the node pointer is read only while the block says it lives.
	Node *parent = nullptr;
	weak_block *parent_block = nullptr;
	TransformSystem *holder = nullptr;
	// The node its holder listed as moving: the node link is gone by the time a removal detaches.
	Node *listed_node = nullptr;
};

} // namespace vx::core
