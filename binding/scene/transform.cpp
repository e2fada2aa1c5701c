// The Lua class Transform: a node's place, the component every positioned node carries. Its box
// holds one reference. Vectors also come as tables of numbers; the setters wait for the commit of
// the transform system that holds the component.
#include "binding/runtime/class_declaration.h"
#include "binding/runtime/value_conversion.h"
#include "binding/scene/scene_component_types.h"

namespace vx::binding {
namespace {

using core::Transform;
using V = Vector3Arg;

using TransformClass =
    Class<Transform,
          // One argument that is no Matrix4 box reads as a position, so that {x, y, z} places the node.
          Constructors<Args<>,
                       Args<V, V, V>,
                       Args<V, V>,
                       Form<&Construct<Transform, V>, Otherwise>,
                       Form<&Construct<Transform, const Matrix4 &>, When<Converts<Matrix4>(1)>>>,
          Method<"GetParent", &Transform::GetParent>,
          Method<"SetParent", &Transform::SetParent>,
          Method<"GetPreviousWorld", &Transform::GetPreviousWorld>,
          Method<"GetWorld", &Transform::GetWorld>,
          Method<"GetPosition", &Transform::GetPosition>,
          Method<"SetPosition", &Taking<&Transform::SetPosition, V>::Set>,
          Method<"GetRotation", &Transform::GetRotation>,
          Method<"SetRotation", &Taking<&Transform::SetRotation, V>::Set>,
          Method<"GetScale", &Transform::GetScale>,
          Method<"SetScale", &Taking<&Transform::SetScale, V>::Set>,
          Method<"SetLocal", &Transform::SetLocal>,
          Method<"SetWorld", &Transform::SetWorld>,
          Method<"OffsetWorld", &Transform::OffsetWorld>>;

} // namespace

ClassRecord &transform_class = TransformClass::record;

} // namespace vx::binding
