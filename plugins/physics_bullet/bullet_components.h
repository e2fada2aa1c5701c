#pragma once

#include "engine/foundation/string.h"
#include "engine/scene/physics/collision.h"
#include "engine/scene/physics/joint.h"

namespace vx::bullet {

// The plug-in's shape and joint components: the engine's classes with their aspect. Their
// constructors keep the engine's values (identity matrix, mass 1), so that a document written
// without those values reads back the same.
template <class Base> class BulletCollision final : public Base {
public:
	const string &GetAspect() const override {
		static const string aspect("Collision");
		return aspect;
	}
};

template <class Base> class BulletJoint final : public Base {
public:
	const string &GetAspect() const override {
		static const string aspect("Joint");
		return aspect;
	}
};

} // namespace vx::bullet
