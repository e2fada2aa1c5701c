#pragma once

#include "engine/scene/component.h"

namespace vx::core {

// The links between two bodies. The physics plug-in makes them and answers their aspect, "Joint";
// each concrete type is the registered type of its class.
class Joint : public Component {
protected:
	explicit Joint(const char *concrete_type_name) : Component(concrete_type_name) {}
};

class SphericalJoint : public Joint {
protected:
	SphericalJoint() : Joint("vx::core::SphericalJoint") {}
};

class D6Joint : public Joint {
protected:
	D6Joint() : Joint("vx::core::D6Joint") {}
};

} // namespace vx::core
