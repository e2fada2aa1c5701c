// The Lua class Camera: the lens of a viewpoint, and the module functions Project and Unproject
// that answer a success flag and the vector ((0, 0, 0) when Project fails). Setters clamp and wait
// for the camera system's commit.
#include "binding/runtime/class_declaration.h"
#include "binding/runtime/value_conversion.h"
#include "binding/scene/scene_component_types.h"

namespace vx::binding {
namespace {

using core::Camera;

bool ProjectPoint(const Matrix4 &world, float zoom_factor, const Vector2 &aspect, Vector3Arg position, Vector3 &out) {
	return core::Project(world, zoom_factor, aspect, position, out);
}
bool UnprojectPoint(const Matrix4 &world, float zoom_factor, const Vector2 &aspect, Vector3Arg screen, Vector3 &out) {
	return core::Unproject(world, zoom_factor, aspect, screen, out);
}

using CameraClass = Class<Camera,
                          Constructor<>,
                          Method<"GetZoomFactor", &Camera::GetZoomFactor>,
                          Method<"SetZoomFactor", &Camera::SetZoomFactor>,
                          Method<"GetZNear", &Camera::GetZNear>,
                          Method<"SetZNear", &Camera::SetZNear>,
                          Method<"GetZFar", &Camera::GetZFar>,
                          Method<"SetZFar", &Camera::SetZFar>,
                          Method<"GetOrthographic", &Camera::GetOrthographic>,
                          Method<"SetOrthographic", &Camera::SetOrthographic>,
                          Method<"GetOrthographicSize", &Camera::GetOrthographicSize>,
                          Method<"SetOrthographicSize", &Camera::SetOrthographicSize>,
                          Method<"GetProjectionMatrix", &Camera::GetProjectionMatrix>>;

using Functions = NamespaceMembers<Function<"vx::core::Project", &ProjectPoint, Outs<4>>,
                                   Function<"vx::core::Unproject", &UnprojectPoint, Outs<4>>>;

} // namespace

ClassRecord &camera_class = CameraClass::record;
const NamespaceRecord camera_functions{.name = "vx", .functions = Functions::functions};

} // namespace vx::binding
