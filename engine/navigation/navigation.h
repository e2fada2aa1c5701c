#pragma once

#include "engine/foundation/shared_object.h"
#include "engine/math/vector3.h"
#include "engine/scene/nodes/component.h"
#include "engine/navigation/navigation_geometry.h"
#include "engine/navigation/navigation_path.h"

#include <cstdint>
#include <mutex>

namespace vx::core {

// Attaches a navigation geometry to a node or to a scene and answers path queries in the
// geometry's own space. Ready at once, with or without a geometry.
class Navigation : public Component {
public:
	Navigation();
	~Navigation() override;

	const string &GetAspect() const override;

	// Deferred while the component has a queue.
	void SetGeometry(const shared_ptr<NavigationGeometry> &geometry);
	shared_ptr<NavigationGeometry> GetGeometry() const;

	// Fills the path between two points of the geometry's space on the layer. False, leaving the
	// path as it was, without a geometry, for a layer past the count (logged) or one whose build
	// failed; true, with an empty path, when no path exists.
	bool FindPathTo(const Vector3 &from, const Vector3 &to, NavigationPath &path, uint32_t layer = 0) const;

	// The applying body of the setter.
	void CommitSetGeometry(shared_ptr<NavigationGeometry> value);

private:
	// Queries read the geometry from any thread while a commit may replace it.
	mutable std::mutex geometry_lock;
	shared_ptr<NavigationGeometry> geometry;
};

} // namespace vx::core
