/*
 * Holds the target weakly and locks it for the length of one Modify, which overwrites rows 0 to 2
 * of the world matrix. Without a living target, or when that has no cached Transform, the matrix
 * stays as it came.
 */
#include "engine/scene/nodes/target.h"

#include "engine/math/matrix3.h"
#include "engine/scene/nodes/node.h"
#include "engine/scene/transforms/transform.h"

namespace vx::core {

namespace {

const string target_aspect("TransformModifier");

} // namespace

Target::Target() : TransformModifier("vx::core::Target") {}

Target::~Target() = default;

const string &Target::GetAspect() const { return target_aspect; }

Node *Target::GetTarget() const { return target.lock().get(); }

void Target::SetTarget(Node *node) { Defer(&Target::CommitSetTarget, shared_ptr<Node>(node)); }

void Target::CommitSetTarget(shared_ptr<Node> node) { target = node.get(); }

void Target::Modify(Matrix4 &world) {
	const shared_ptr<Node> aimed = target.lock();
	if (!aimed)
		return;
	const Transform *transform = aimed->GetTransform();
	if (!transform)
		return;
	// Both positions are in world space: from (1, 0, 0) to a target at (1, 0, 5) the direction is
	// (0, 0, 5).
	const Vector3 direction = transform->GetWorld().GetTranslation() - world.GetTranslation();
	const Matrix3 look = Matrix3::LookAt(direction);
	for (int axis = 0; axis < 3; ++axis)
		world.SetRow(axis, look.GetRow(axis));
}

} // namespace vx::core
