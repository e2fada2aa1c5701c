// The Lua classes FutureMatrix44, FutureGpuShader and FutureVoidPointer: the futures of the
// asynchronous front whose values no other area binds a future for, so that a script can wait on
// them and read them (mapped storage reads as an opaque value).
#include "binding/foundation/future_members.h"
#include "binding/renderer/renderer_types.h"

namespace vx::binding {

ClassRecord &matrix44_future_class = FutureClass<Matrix44>::record;
ClassRecord &shader_future_class = FutureClass<shared_ptr<gpu::Shader>>::record;
ClassRecord &mapped_storage_future_class = FutureClass<void *>::record;

} // namespace vx::binding
