#pragma once

#include "engine/foundation/shared_object.h"
#include "engine/math/color.h"
#include "engine/math/frustum_planes.h"
#include "engine/math/matrix4.h"
#include "engine/math/matrix44.h"
#include "engine/math/vector3.h"
#include "engine/renderer/texture.h"

#include <cstdint>
#include <vector>

namespace vx::render {

// What a light pass sends of its light, gathered once per light change.
struct LightValues {
	static constexpr uint32_t max_slices = 6;

	// Colour times intensity, all four components.
	Color diffuse{0, 0, 0, 0};
	Color specular{0, 0, 0, 0};
	// 0 for a linear light.
	float range = 0;
	float clip_distance = 0;
	// Radians.
	float cone_angle = 0;
	float edge_angle = 0;
	// May be null.
	gpu::Texture *projection = nullptr;
	float shadow_bias = 0;
	Color shadow_color{0, 0, 0, 1};
	uint32_t slice_count = 0;
	// Per shadow slice: the inverse of the slice's view, its shadow projection and its split distance.
	Matrix4 slice_views[max_slices];
	Matrix44 slice_projections[max_slices];
	float slice_distances[4] = {0, 0, 0, 0};
};

// A light as the render system reads it. The scene's light nodes implement it; the render system
// sits below the scene and knows lights only through this.
class LightSource {
public:
	virtual ~LightSource() = default;

	virtual Matrix4 GetWorld() const = 0;
	virtual LightValues GetLightValues() const = 0;
};

// The lights of the scene as the frame drawing asks for them: those that reach a view volume.
class LightSystem {
public:
	virtual ~LightSystem() = default;

	// Appends to lights the lights whose reach meets the planes; the pointers stay valid for the frame.
	virtual void CullLights(const FrustumPlanes &planes, std::vector<const LightSource *> &lights) = 0;
	// The same for a view seen from view_point, which also drops the lights too far from it; a light
	// system that does not tell distances apart answers as CullLights.
	virtual void CullLightsSeenFrom(const Vector3 &view_point, const FrustumPlanes &planes,
	                                std::vector<const LightSource *> &lights) {
		(void)view_point;
		CullLights(planes, lights);
	}
};

} // namespace vx::render
