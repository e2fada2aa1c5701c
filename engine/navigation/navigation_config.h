#pragma once

#include "engine/foundation/vector.h"

namespace vx::core {

// One agent profile: a navigation mesh is built per layer, since walkable space depends on the
// agent's size.
struct NavigationLayer {
	float agent_radius = 0.6f; // world units kept clear of walls
	float agent_height = 0.5f; // world units of clearance above the floor
	float max_slope = 0.6f;    // degrees: only nearly flat ground is walkable by default
};

// The layers to build. A new configuration holds one default layer and room for eight.
class NavigationConfig : public vector<NavigationLayer> {
public:
	NavigationConfig() {
		reserve(8);
		push_back(NavigationLayer{});
	}
};

} // namespace vx::core
