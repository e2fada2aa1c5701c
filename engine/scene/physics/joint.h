#pragma once

#include "engine/foundation/shared_object.h"
#include "engine/math/vector3.h"
#include "engine/reflection/type_name.h"
#include "engine/scene/nodes/component.h"
#include "engine/scene/nodes/node.h"

#include <cstdint>

namespace vx::core {

// The range of one axis of a six-axis joint.
struct JointLimit {
	float min = 0;
	float max = 0;

	JointLimit() = default;
	explicit JointLimit(float min) : min(min) {}
	JointLimit(float min, float max) : min(min), max(max) {}

	bool operator==(const JointLimit &) const = default;
};

constexpr const char *ReflectedTypeName(TypeTag<JointLimit>) { return "vx::core::JointLimit"; }

// The links between a node's rigid body and the body of another node. The physics plug-in makes
// them and answers their aspect, "Joint"; each concrete type is the registered type of its class.
// The engine checks no value: the plug-in decides what a null other body or a bad limit means.
//
// Setters are deferred: once the physic system holds the joint, the change applies in its commit
// and puts the joint on the system's rebuild list.
class Joint : public Component {
public:
	// The anchor in the frame of the component's own node.
	Vector3 GetPivot() const { return pivot; }
	void SetPivot(const Vector3 &value);
	// Holds a reference on the node until replaced or until the joint goes.
	shared_ptr<Node> GetOtherBody() const { return other_body; }
	void SetOtherBody(const shared_ptr<Node> &value);
	Vector3 GetOtherPivot() const { return other_pivot; }
	void SetOtherPivot(const Vector3 &value);

	void CommitSetPivot(Vector3 value);
	void CommitSetOtherBody(shared_ptr<Node> value);
	void CommitSetOtherPivot(Vector3 value);

protected:
	explicit Joint(const char *concrete_type_name);
	~Joint() override;
	// After a field changed: the system holding the joint rebuilds it.
	void Changed();

	Vector3 pivot;
	shared_ptr<Node> other_body;
	Vector3 other_pivot;
};

class SphericalJoint : public Joint {
protected:
	SphericalJoint() : Joint("vx::core::SphericalJoint") {}
};

class D6Joint : public Joint {
public:
	enum Axis : uint8_t { X = 0, Y, Z, RotX, RotY, RotZ, AxisCount };

	uint8_t GetAxisLock() const { return axis_lock; }
	void SetAxisLock(const uint8_t &value);
	JointLimit GetXAxisLimit() const { return limits[X]; }
	void SetXAxisLimit(const JointLimit &value);
	JointLimit GetYAxisLimit() const { return limits[Y]; }
	void SetYAxisLimit(const JointLimit &value);
	JointLimit GetZAxisLimit() const { return limits[Z]; }
	void SetZAxisLimit(const JointLimit &value);
	JointLimit GetRotXAxisLimit() const { return limits[RotX]; }
	void SetRotXAxisLimit(const JointLimit &value);
	JointLimit GetRotYAxisLimit() const { return limits[RotY]; }
	void SetRotYAxisLimit(const JointLimit &value);
	JointLimit GetRotZAxisLimit() const { return limits[RotZ]; }
	void SetRotZAxisLimit(const JointLimit &value);
	// Any axis by its index, for the plug-in (a limit past the last axis reads as 0, 0).
	JointLimit GetLimit(uint32_t axis) const { return axis < AxisCount ? limits[axis] : JointLimit(); }

	void CommitSetAxisLock(uint8_t value);
	template <Axis axis> void CommitSetLimit(JointLimit value) {
		limits[axis] = value;
		Changed();
	}

protected:
	D6Joint() : Joint("vx::core::D6Joint") {}

	uint8_t axis_lock = 0;
	JointLimit limits[AxisCount];
};

} // namespace vx::core
