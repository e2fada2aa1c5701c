// The Lua class GpuRendererAsync: the renderer's asynchronous front, whose methods queue their work
// on the rendering worker and answer through futures, in families declared apart.
#include "binding/renderer/renderer_async_lifecycle.h"
#include "binding/renderer/renderer_async_resources.h"
#include "binding/renderer/renderer_async_shaders.h"
#include "binding/renderer/renderer_async_states.h"
#include "binding/renderer/renderer_async_textures.h"
#include "binding/renderer/renderer_types.h"
#include "binding/runtime/class_declaration.h"

#include <lua.hpp>

namespace vx::binding {

// The worker a front sends its calls to: one byte, taken like a character (the first byte of the
// argument's text, so the number 1 is the byte of the digit 1); nil is worker 0.
struct WorkerAffinityArg {
	uint8_t worker = 0;
};
template <> struct TypeName<WorkerAffinityArg> : Named<"vx::task_affinity"> {};
template <class P>
requires std::is_same_v<Bare<P>, WorkerAffinityArg>
struct Param<P> : ReaderDefaults {
	using Storage = WorkerAffinityArg;
	static bool Kind(lua_State *L, int idx, Storage &) { return lua_isstring(L, idx) || lua_isnil(L, idx); }
	static void Read(lua_State *L, int idx, Storage &s) {
		const char *text = lua_tostring(L, idx);
		s.worker = text ? uint8_t(text[0]) : 0;
	}
	static Storage &Get(Storage &s) { return s; }
};

namespace {

// The renderer is taken by reference so that nil is refused: a front needs a renderer.
gpu::RendererAsync *NewFront(gpu::Renderer &renderer, WorkerAffinityArg affinity) {
	return new gpu::RendererAsync(&renderer, affinity.worker);
}

using GpuRendererAsyncClass =
    Class<gpu::RendererAsync,
          Constructors<Form<&NewFront, Spell<0, "vx::gpu::Renderer *">, Defaults<WorkerAffinityArg{}>>>,
          GpuRendererAsyncLifecycle,
          GpuRendererAsyncStates,
          GpuRendererAsyncShaders,
          GpuRendererAsyncResources,
          GpuRendererAsyncTextures>;

} // namespace

ClassRecord &gpu_renderer_async_class = GpuRendererAsyncClass::record;

} // namespace vx::binding
