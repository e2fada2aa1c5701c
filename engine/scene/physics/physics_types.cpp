#include "engine/scene/physics/physics_types.h"

#include "engine/reflection/basic_types.h"
#include "engine/reflection/type_registration.h"
#include "engine/scene/physics/rigid_body.h"

namespace vx::core {

namespace {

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

} // namespace

void RegisterRigidBodyType(TypeRegistry &registry) {
	ReflectClass<RigidBody>(registry, "vx::core::RigidBody")
	    .Base<Component>("vx::core::Component")
	    .AccessorProperty<bool>("IsSleeping", IsSleepingAccessor{}, false)
	    .Property("StaticFriction", &RigidBody::GetStaticFriction, &RigidBody::SetStaticFriction, 0.5f)
	    .Property("DynamicFriction", &RigidBody::GetDynamicFriction, &RigidBody::SetDynamicFriction, 0.5f)
	    .Property("Restitution", &RigidBody::GetRestitution, &RigidBody::SetRestitution, 0.f)
	    .Property("LinearDamping", &RigidBody::GetLinearDamping, &RigidBody::SetLinearDamping, 0.f)
	    .Property("AngularDamping", &RigidBody::GetAngularDamping, &RigidBody::SetAngularDamping, 0.f)
	    .Property("CollisionLayer", &RigidBody::GetCollisionLayer, &RigidBody::SetCollisionLayer, uint8_t(0));
}

} // namespace vx::core
