/*
 * Each setter here passes its value to Defer with the matching Commit method, which stores the
 * value and then calls Changed. Changed reports the joint to the physic system holding it, which
 * lists the joint for a rebuild. A joint without a system just keeps the new value.
 */
#include "engine/scene/physics/joint.h"

#include "engine/scene/physics/physic_system.h"

namespace vx::core {

Joint::Joint(const char *concrete_type_name) : Component(concrete_type_name) {}

Joint::~Joint() = default;

void Joint::Changed() {
	// Only the physic system takes joints, so a joint's system is always one.
	if (SceneSystem *system = GetSceneSystem())
		static_cast<IPhysicSystem *>(system)->OnJointChanged(this);
}

void Joint::SetPivot(const Vector3 &value) { Defer(&Joint::CommitSetPivot, value); }
void Joint::SetOtherBody(const shared_ptr<Node> &value) { Defer(&Joint::CommitSetOtherBody, value); }
void Joint::SetOtherPivot(const Vector3 &value) { Defer(&Joint::CommitSetOtherPivot, value); }
// The old value is not compared, so committing an equal pivot still asks for a rebuild.
void Joint::CommitSetPivot(Vector3 value) {
	pivot = value;
	Changed();
}
void Joint::CommitSetOtherBody(shared_ptr<Node> value) {
	other_body = std::move(value);
	Changed();
}
void Joint::CommitSetOtherPivot(Vector3 value) {
	other_pivot = value;
	Changed();
}

void D6Joint::SetAxisLock(const uint8_t &value) { Defer(&D6Joint::CommitSetAxisLock, value); }
void D6Joint::CommitSetAxisLock(uint8_t value) {
	axis_lock = value;
	Changed();
}
// The axis is a template argument, so the deferred call carries only the limit: X writes limits[0]
// and RotZ writes limits[5].
void D6Joint::SetXAxisLimit(const JointLimit &value) { Defer(&D6Joint::CommitSetLimit<X>, value); }
void D6Joint::SetYAxisLimit(const JointLimit &value) { Defer(&D6Joint::CommitSetLimit<Y>, value); }
void D6Joint::SetZAxisLimit(const JointLimit &value) { Defer(&D6Joint::CommitSetLimit<Z>, value); }
void D6Joint::SetRotXAxisLimit(const JointLimit &value) { Defer(&D6Joint::CommitSetLimit<RotX>, value); }
void D6Joint::SetRotYAxisLimit(const JointLimit &value) { Defer(&D6Joint::CommitSetLimit<RotY>, value); }
void D6Joint::SetRotZAxisLimit(const JointLimit &value) { Defer(&D6Joint::CommitSetLimit<RotZ>, value); }

} // namespace vx::core
