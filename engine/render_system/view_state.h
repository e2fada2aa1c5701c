#pragma once

#include "engine/math/frustum_planes.h"
#include "engine/math/matrix4.h"
#include "engine/math/matrix44.h"
#include "engine/math/rect.h"

#include <cstdint>

namespace vx::render {

// Which eye a view is drawn for.
enum Eye : int32_t {
	EyeMono = 0,
	EyeStereoLeft = 1,
	EyeStereoRight = 2,
};

// Everything that places a view, taken from the renderer and the render system together so that a
// view can be saved and put back whole.
struct ViewState {
	fRect viewport{0, 0, 0, 0};
	fRect clipping{0, 0, 0, 0};
	Matrix4 view;
	Matrix44 projection = Matrix44::Identity;
	FrustumPlanes frustum_planes;
	Eye eye = EyeMono;
};

} // namespace vx::render
