#pragma once

#include "engine/foundation/shared_object.h"
#include "engine/scene/transforms/transform_modifier.h"

namespace vx::core {

class Node;

// Turns its node towards another node: after every commit of the transform system it replaces the
// axes of its node's world matrix so that Z points at the target, keeping the translation (the
// scale is lost). The node's local values stay as they are. The target is held weakly.
class Target : public TransformModifier {
public:
	Target();
	~Target() override;

	const string &GetAspect() const override;
	// The target while it lives, else null.
	Node *GetTarget() const;
	// Deferred while the component is held; null empties the target.
	void SetTarget(Node *node);
	void Modify(Matrix4 &world) override;

	// The applying body of SetTarget; the call holds the node until it has run.
	void CommitSetTarget(shared_ptr<Node> node);

private:
	weak_ptr<Node> target;
};

} // namespace vx::core
