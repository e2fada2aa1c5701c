// The Lua class TransformSystem: the scene system that computes the world matrices of the
// transforms it holds at every commit. A script may compute and commit one transform itself; nil
// names no transform and is refused.
#include "binding/runtime/class_declaration.h"
#include "binding/scene/scene_component_types.h"

namespace vx::binding {
namespace {

using core::Transform;
using core::TransformSystem;

void Compute(TransformSystem &system, Transform &transform) { system.ComputeTransform(&transform); }
void CommitOne(TransformSystem &system, Transform &transform) { system.CommitTransform(&transform); }

using TransformArg = Spell<1, "vx::core::Transform *">;

using TransformSystemClass = Class<TransformSystem,
                                   Constructor<>,
                                   Method<"ComputeTransform", &Compute, TransformArg>,
                                   Method<"CommitTransform", &CommitOne, TransformArg>>;

} // namespace

ClassRecord &transform_system_class = TransformSystemClass::record;

} // namespace vx::binding
