// The Lua class EglRenderer: constructs the OpenGL renderer; every GpuRenderer method applies.
#include "binding/renderer/renderer_types.h"
#include "binding/runtime/class_declaration.h"
#include "engine/foundation/log.h"
#include "engine/renderer/gl/gl_renderer.h"

template <>
struct vx::binding::Bound<vx::egl::Renderer>
    : BoundAs<vx::egl::Renderer, "vx::egl::Renderer", "EglRenderer", vx::gpu::Renderer> {};

namespace vx::binding {
namespace {

// One renderer at a time: while one exists a second is refused (nil), so that the first keeps
// its graphics context and its resources. A closed one that only its queued loads still hold is
// waited for.
egl::Renderer *NewRenderer() {
	if (!gpu::WaitForClosedRendererToGo()) {
		error("A renderer already exists");
		return nullptr;
	}
	return new egl::Renderer(1);
}

// Its own class table has no constants: the renderer's enumerations stay on GpuRenderer.
using EglRendererClass = Class<egl::Renderer, Constructors<Form<&NewRenderer>>, NoBaseConstants>;

} // namespace

ClassRecord &egl_renderer_class = EglRendererClass::record;

} // namespace vx::binding
