#include "engine/scene/physics/physics_types.h"

#include "engine/reflection/basic_types.h"
#include "engine/reflection/type_registration.h"
#include "engine/geometry/geometry_reflection.h"
#include "engine/reflection/math_types.h"
#include "engine/scene/physics/collision.h"
#include "engine/scene/physics/joint.h"
#include "engine/scene/physics/rigid_body.h"
#include "engine/scene/scene_types.h"

namespace vx::core {

namespace {

// SetGeometry also takes a plain pointer: the accessor names the shared-pointer form.
struct GeometryAccessor {
	shared_ptr<Geometry> Get(const GeometryCollision &shape) const { return shape.GetGeometry(); }
	void Set(GeometryCollision &shape, const shared_ptr<Geometry> &value) const { shape.SetGeometry(value); }
};

// A document written from a body outside a system keeps an unset sleeping state unset: it reads as
// false here (the registered default, so nothing is written), where the getter answers true.
struct IsSleepingAccessor {
	bool Get(const RigidBody &body) const {
		if (body.GetSimulationBody())
			return body.GetIsSleeping();
		return body.HasPendingState() && body.GetPendingState().is_sleeping == 1;
	}
	void Set(RigidBody &body, const bool &value) const { body.SetIsSleeping(value); }
};

// A type no simulation knows (a script may set any number) reads as dynamic, as the plug-in
// simulates it, so that the document stays writable.
struct TypeAccessor {
	RigidBodyType Get(const RigidBody &body) const {
		const RigidBodyType type = body.GetType();
		return type <= RigidBodyStatic ? type : RigidBodyDynamic;
	}
	void Set(RigidBody &body, const RigidBodyType &value) const { body.SetType(value); }
};

} // namespace

// "Type" and "AxisLock" follow the listed fields: without them a static ground or a locked body
// would reload as a free dynamic one. Both read unset or new as their registered defaults.
void RegisterRigidBodyType(TypeRegistry &registry) {
	ReflectEnum<RigidBodyType>(registry)
	    .Value("Dynamic", RigidBodyDynamic)
	    .Value("Kinematic", RigidBodyKinematic)
	    .Value("Static", RigidBodyStatic);
	ReflectClass<RigidBody>(registry, "vx::core::RigidBody")
	    .Base<Component>("vx::core::Component")
	    .AccessorProperty<bool>("IsSleeping", IsSleepingAccessor{}, false)
	    .Property("StaticFriction", &RigidBody::GetStaticFriction, &RigidBody::SetStaticFriction, 0.5f)
	    .Property("DynamicFriction", &RigidBody::GetDynamicFriction, &RigidBody::SetDynamicFriction, 0.5f)
	    .Property("Restitution", &RigidBody::GetRestitution, &RigidBody::SetRestitution, 0.f)
	    .Property("LinearDamping", &RigidBody::GetLinearDamping, &RigidBody::SetLinearDamping, 0.f)
	    .Property("AngularDamping", &RigidBody::GetAngularDamping, &RigidBody::SetAngularDamping, 0.f)
	    .Property("CollisionLayer", &RigidBody::GetCollisionLayer, &RigidBody::SetCollisionLayer, uint8_t(0))
	    .AccessorProperty<RigidBodyType>("Type", TypeAccessor{}, RigidBodyDynamic)
	    .Property("AxisLock", &RigidBody::GetAxisLock, &RigidBody::SetAxisLock, uint8_t(0));
}

void RegisterCollisionTypes(TypeRegistry &registry) {
	ReflectClass<Collision>(registry, "vx::core::Collision")
	    .Base<Component>("vx::core::Component")
	    .Property("Mass", &Collision::GetMass, &Collision::SetMass, 1.f)
	    .Property("Matrix", &Collision::GetMatrix, &Collision::SetMatrix, Matrix4::Identity);
	ReflectClass<BoxCollision>(registry, "vx::core::BoxCollision")
	    .Base<Collision>("vx::core::Collision")
	    .Property("Dimensions", &BoxCollision::GetDimensions, &BoxCollision::SetDimensions);
	ReflectClass<CapsuleCollision>(registry, "vx::core::CapsuleCollision")
	    .Base<Collision>("vx::core::Collision")
	    .Property("Length", &CapsuleCollision::GetLength, &CapsuleCollision::SetLength, 1.f)
	    .Property("Radius", &CapsuleCollision::GetRadius, &CapsuleCollision::SetRadius, 0.25f);
	ReflectClass<SphereCollision>(registry, "vx::core::SphereCollision")
	    .Base<Collision>("vx::core::Collision")
	    .Property("Radius", &SphereCollision::GetRadius, &SphereCollision::SetRadius);
	ReflectClass<ConvexCollision>(registry, "vx::core::ConvexCollision")
	    .Base<Collision>("vx::core::Collision")
	    .AccessorProperty<shared_ptr<Geometry>>("Geometry", GeometryAccessor{});
	ReflectClass<MeshCollision>(registry, "vx::core::MeshCollision")
	    .Base<Collision>("vx::core::Collision")
	    .AccessorProperty<shared_ptr<Geometry>>("Geometry", GeometryAccessor{});
}

void RegisterJointTypes(TypeRegistry &registry) {
	ReflectClass<Joint>(registry, "vx::core::Joint")
	    .Base<Component>("vx::core::Component")
	    .Property("Pivot", &Joint::GetPivot, &Joint::SetPivot, Vector3::Zero)
	    .Property("OtherBody", &Joint::GetOtherBody, &Joint::SetOtherBody)
	    .Property("OtherPivot", &Joint::GetOtherPivot, &Joint::SetOtherPivot, Vector3::Zero);
	ReflectValue<JointLimit>(registry).Field("Min", &JointLimit::min, 0.f).Field("Max", &JointLimit::max, 0.f);
	ReflectClass<SphericalJoint>(registry, "vx::core::SphericalJoint").Base<Joint>("vx::core::Joint");
	ReflectClass<D6Joint>(registry, "vx::core::D6Joint")
	    .Base<Joint>("vx::core::Joint")
	    .Property("AxisLock", &D6Joint::GetAxisLock, &D6Joint::SetAxisLock, uint8_t(0))
	    .Property("XAxisLimit", &D6Joint::GetXAxisLimit, &D6Joint::SetXAxisLimit, JointLimit())
	    .Property("YAxisLimit", &D6Joint::GetYAxisLimit, &D6Joint::SetYAxisLimit, JointLimit())
	    .Property("ZAxisLimit", &D6Joint::GetZAxisLimit, &D6Joint::SetZAxisLimit, JointLimit())
	    .Property("RotXAxisLimit", &D6Joint::GetRotXAxisLimit, &D6Joint::SetRotXAxisLimit, JointLimit())
	    .Property("RotYAxisLimit", &D6Joint::GetRotYAxisLimit, &D6Joint::SetRotYAxisLimit, JointLimit())
	    .Property("RotZAxisLimit", &D6Joint::GetRotZAxisLimit, &D6Joint::SetRotZAxisLimit, JointLimit());
}

} // namespace vx::core
