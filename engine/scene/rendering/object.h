#pragma once

#include "engine/foundation/array.h"
#include "engine/math/matrix4.h"
#include "engine/math/min_max.h"
#include "engine/render_system/render_geometry.h"
#include "engine/scene/nodes/component.h"
#include "engine/scene/nodes/node.h"
#include "engine/scene/transforms/transform.h"

#include <cstddef>
#include <cstdint>

namespace vx::core {

class ObjectRenderable;

// Makes its node draw a render geometry, optionally skinned by a skeleton of bone nodes. The
// render side reaches it through its own renderable, which answers the node's world bounds and the
// geometry's draw records.
//
// SetGeometry waits for the scene's commit while the node belongs to a scene: the rendering task
// reads the geometry during the frame, and a geometry dropped under it would be freed while drawn.
// The skeleton operations act at once; they are meant for the main thread between frames.
class Object : public Component {
public:
	Object();
	~Object() override;

	// From the object pool; a request larger than an object answers null and constructs nothing.
	static void *operator new(size_t size) noexcept;
	static void operator delete(void *memory);
	static size_t GetPoolChunkSize();

	const string &GetAspect() const override;
	render::IRenderable *GetRenderable() override;
	// Ready without a geometry; with one, Ready once it and its materials have finished loading
	// (also when a load failed).
	ComponentState GetState() const override;

	// A new non-null geometry frees the skeleton when it applies.
	void SetGeometry(const render::sGeometry &value);
	void SetGeometry(render::Geometry *value) { SetGeometry(render::sGeometry(value)); }
	render::sGeometry GetGeometry() const { return geometry; }

	// In the node's space: the union of the geometry's per-bone boxes placed by the bone matrices
	// when the skeleton matches a ready geometry's bones, else the geometry's own box; the zero box
	// without a geometry.
	// Inline, as every culling pass asks each object for it.
	MinMax GetLocalMinMax() const {
		if (!geometry)
			return MinMax();
		return bones.count() ? GetSkeletonMinMax() : geometry->GetMinMax();
	}
	// The node's world matrix; the identity for a node without a Transform, or no node.
	Matrix4 GetWorld() const {
		const Node *owner = GetNode();
		const Transform *transform = owner ? owner->GetTransform() : nullptr;
		return transform ? transform->GetWorld() : Matrix4::Identity;
	}
	// The renderable takes the node's new place.
	void PlaceChanged() override;

	// The geometry's bind pose of that bone; false without a geometry or past its bone count.
	bool GetBindMatrix(uint32_t index, Matrix4 &out) const;
	// Sizes the skeleton by the array rule (a shrink by less than 1024 keeps the arrays and their
	// count) and resets the first count bones to unbound with identity matrices. A failed
	// allocation leaves no skeleton, logs "Failed to allocate skeleton" and answers false; so does
	// a count above max_bone_count, which no skinned geometry needs and which a system that grants
	// memory lazily would otherwise hand out and then fill for minutes.
	static constexpr uint32_t max_bone_count = 1u << 20;
	bool AllocateSkeleton(uint32_t count);
	void FreeSkeleton();
	// Holds a reference on the bone; null unbinds. False past the bone count.
	bool BindBone(uint32_t index, Node *bone);
	bool HasSkeleton() const { return bones.count() != 0; }
	uint32_t GetBoneCount() const { return bones.count(); }
	// Null when unbound or past the bone count.
	Node *GetBone(uint32_t index) const;
	// Null past the bone count.
	const Matrix4 *GetBoneMatrix(uint32_t index) const;

	// The local bounds of an object with bones and a geometry.
	MinMax GetSkeletonMinMax() const;

	// The applying body of SetGeometry.
	void CommitSetGeometry(render::sGeometry value);

	render::sGeometry geometry;
	array<shared_ptr<Node>> bones;
	array<Matrix4> bone_matrices;
	shared_ptr<ObjectRenderable> renderable;
};

} // namespace vx::core
