// The Lua class Object: a node drawn with a render geometry, optionally skinned by bone nodes. Its
// box holds one reference. A new geometry waits for the scene's commit while the node belongs to a
// scene; the skeleton operations act at once.
#include "binding/render_system/render_system_types.h"
#include "binding/runtime/class_declaration.h"
#include "binding/scene/scene_component_types.h"

namespace vx::binding {
namespace {

using core::Object;
using Index = Spell<1, "uint">;

using ObjectClass = Class<Object,
                          Constructor<>,
                          Method<"SetGeometry", Pick<void(render::Geometry *)>(&Object::SetGeometry)>,
                          Method<"GetGeometry", &Object::GetGeometry>,
                          Method<"GetLocalMinMax", &Object::GetLocalMinMax>,
                          Method<"GetBindMatrix", &Object::GetBindMatrix, Index>,
                          Method<"AllocateSkeleton", &Object::AllocateSkeleton, Index>,
                          Method<"FreeSkeleton", &Object::FreeSkeleton>,
                          Method<"BindBone", &Object::BindBone, Index>,
                          Method<"HasSkeleton", &Object::HasSkeleton>,
                          Method<"GetBoneCount", &Object::GetBoneCount>,
                          Method<"GetBone", &Object::GetBone, Index>>;

} // namespace

ClassRecord &object_class = ObjectClass::record;

} // namespace vx::binding
