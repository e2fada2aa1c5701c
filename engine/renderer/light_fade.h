#pragma once

#include "engine/math/matrix4.h"

namespace vx::gpu {

// The factor of a light's colours: 1 near the camera, falling to 0 between 90 % and 100 % of
// range plus margin; 1 for a light without range. The light uploads scale the colours by it.
float LightFade(const Matrix4 &light, const Matrix4 &camera, float range, float fade_margin);

} // namespace vx::gpu
