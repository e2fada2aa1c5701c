// The Lua classes of joints: Joint with its pivots and other body, SphericalJoint, D6Joint with its
// axis lock and six limits, and the JointLimit value (an owned copy with the fields min and max).
// Joint boxes hold one reference; the setters wait for the commit of the physic system.
#include "binding/runtime/class_declaration.h"
#include "binding/runtime/value_conversion.h"
#include "binding/scene/physics_types.h"
#include "binding/scene/scene_component_types.h"

namespace vx::binding {
namespace {

using core::D6Joint;
using core::Joint;
using core::JointLimit;
using core::SphericalJoint;
using V = Vector3Arg;

using JointClass = Class<Joint,
                         Method<"GetPivot", &Joint::GetPivot>,
                         Method<"SetPivot", &Taking<&Joint::SetPivot, V>::Set>,
                         Method<"GetOtherBody", &Joint::GetOtherBody>,
                         Method<"SetOtherBody", &Joint::SetOtherBody>,
                         Method<"GetOtherPivot", &Joint::GetOtherPivot>,
                         Method<"SetOtherPivot", &Taking<&Joint::SetOtherPivot, V>::Set>>;

using SphericalJointClass = Class<SphericalJoint>;

using D6JointClass = Class<D6Joint,
                           Method<"GetAxisLock", &D6Joint::GetAxisLock>,
                           Method<"SetAxisLock", &SetLowByte<D6Joint, &D6Joint::SetAxisLock>, ByteSpelling>,
                           Method<"GetXAxisLimit", &D6Joint::GetXAxisLimit>,
                           Method<"SetXAxisLimit", &D6Joint::SetXAxisLimit>,
                           Method<"GetYAxisLimit", &D6Joint::GetYAxisLimit>,
                           Method<"SetYAxisLimit", &D6Joint::SetYAxisLimit>,
                           Method<"GetZAxisLimit", &D6Joint::GetZAxisLimit>,
                           Method<"SetZAxisLimit", &D6Joint::SetZAxisLimit>,
                           Method<"GetRotXAxisLimit", &D6Joint::GetRotXAxisLimit>,
                           Method<"SetRotXAxisLimit", &D6Joint::SetRotXAxisLimit>,
                           Method<"GetRotYAxisLimit", &D6Joint::GetRotYAxisLimit>,
                           Method<"SetRotYAxisLimit", &D6Joint::SetRotYAxisLimit>,
                           Method<"GetRotZAxisLimit", &D6Joint::GetRotZAxisLimit>,
                           Method<"SetRotZAxisLimit", &D6Joint::SetRotZAxisLimit>>;

using JointLimitClass = Class<JointLimit,
                              Constructors<Args<float, float>, Args<float>, Args<>>,
                              Attribute<"min", &JointLimit::min>,
                              Attribute<"max", &JointLimit::max>>;

} // namespace

ClassRecord *const joint_classes[4] = {
    &JointClass::record, &SphericalJointClass::record, &D6JointClass::record, &JointLimitClass::record};

} // namespace vx::binding
