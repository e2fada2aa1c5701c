#pragma once

#include "engine/foundation/shared_object.h"
#include "engine/math/min_max.h"
#include "engine/math/vector3.h"
#include "engine/navigation/navigation_config.h"

#include <cstdint>
#include <memory>
#include <mutex>

class dtNavMesh;
class dtNavMeshQuery;

namespace vx::core {

class Geometry;
class NavigationPath;

// The navigation meshes built from one core geometry, one per configuration layer, each with its
// query object. Immutable once built; a layer whose build failed has neither.
class NavigationGeometry : public shared_object {
public:
	// Takes the query and the mesh of each layer (either may be null).
	struct Layer {
		dtNavMesh *mesh = nullptr;
		dtNavMeshQuery *query = nullptr;
		// A query object keeps its search state between calls: one search at a time per layer.
		std::mutex search_lock;
	};

	NavigationGeometry(const NavigationConfig &config, const MinMax &box);
	// Per layer the query, then the mesh; then the configuration.
	~NavigationGeometry() override;
	NavigationGeometry(const NavigationGeometry &) = delete;
	NavigationGeometry &operator=(const NavigationGeometry &) = delete;

	const NavigationConfig &GetConfig() const { return config; }
	const MinMax &GetMinMax() const { return box; }
	uint32_t GetLayerCount() const { return layer_count; }
	// Null past the layers and for a layer whose build failed.
	const dtNavMesh *GetNavMesh(uint32_t layer) const { return layer < layer_count ? layers[layer].mesh : nullptr; }

	// Fills the path with the walkable path between the points of this geometry's space; false,
	// leaving the path as it was, for a layer past the count (with an error line) or a layer
	// without a mesh. A search that finds nothing empties the path and answers true.
	bool FindPath(const Vector3 &from, const Vector3 &to, NavigationPath &path, uint32_t layer) const;

	// For the builder only: hands over a built layer.
	void SetLayer(uint32_t layer, dtNavMesh *mesh, dtNavMeshQuery *query);

private:
	NavigationConfig config;
	uint32_t layer_count;
	std::unique_ptr<Layer[]> layers;
	MinMax box;
};

// Runs the navigation-mesh build once per layer of the configuration, synchronously. Never null:
// a layer that could not be built logs why and stays empty.
shared_ptr<NavigationGeometry> CreateNavigationGeometry(const Geometry &geometry, const NavigationConfig &config);

} // namespace vx::core
