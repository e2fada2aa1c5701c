// The Lua class GpuTextureList: an empty list of textures a script can make and hold.
#include "binding/renderer/renderer_types.h"
#include "binding/runtime/class_declaration.h"

namespace vx::binding {
namespace {

using GpuTextureListClass = Class<shared_array_list<gpu::Texture *>, Constructor<>>;

} // namespace

ClassRecord &gpu_texture_list_class = GpuTextureListClass::record;

} // namespace vx::binding
