// The Lua class GpuResource: the name and load state of a texture or shader.
#include "binding/renderer/renderer_types.h"
#include "binding/runtime/class_declaration.h"

namespace vx::binding {
namespace {

using Res = gpu::Resource;

// Scripts learn nothing from the previous state: the method has no result.
void SetNotReady(Res &resource) { resource.SetNotReady(); }

using GpuResourceClass = Class<Res,
                               Method<"GetName", &Res::GetName>,
                               Method<"IsReady", &Res::IsReady>,
                               Method<"IsFailed", &Res::IsFailed>,
                               Method<"SetNotReady", &SetNotReady>>;

} // namespace

ClassRecord &gpu_resource_class = GpuResourceClass::record;

} // namespace vx::binding
