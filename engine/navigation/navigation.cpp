/*
 * Keeps a component's navigation geometry behind a mutex: the setter hands the swap to the
 * deferred commit, and queries work on a handle of their own.
 */
#include "engine/navigation/navigation.h"

namespace vx::core {

namespace {
const string navigation_aspect("Navigation");
}

Navigation::Navigation() : Component("vx::core::Navigation") {}

Navigation::~Navigation() = default;

const string &Navigation::GetAspect() const { return navigation_aspect; }

void Navigation::SetGeometry(const shared_ptr<NavigationGeometry> &value) {
	Defer(&Navigation::CommitSetGeometry, value);
}

shared_ptr<NavigationGeometry> Navigation::GetGeometry() const {
	std::lock_guard<std::mutex> guard(geometry_lock);
	return geometry;
}

void Navigation::CommitSetGeometry(shared_ptr<NavigationGeometry> value) {
	// The old geometry is released outside the lock: its last release frees the meshes.
	std::unique_lock<std::mutex> guard(geometry_lock);
	std::swap(geometry, value);
}

bool Navigation::FindPathTo(const Vector3 &from, const Vector3 &to, NavigationPath &path, uint32_t layer) const {
	// The local handle keeps the geometry alive while the search runs without geometry_lock, so a
	// commit can replace it meanwhile.
	shared_ptr<NavigationGeometry> held = GetGeometry();
	return held && held->FindPath(from, to, path, layer);
}

} // namespace vx::core
