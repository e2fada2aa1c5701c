/*
 * Wraps each render-system operation in a closure and hands it to the worker front of the renderer
 * in use, so that the work runs on that renderer's worker in call order. Calls that answer
 * something go through Queue and return a future; calls that answer nothing go through Post. The
 * draw methods narrow down in steps: a public form fixes the vertex count per primitive and the
 * inputs not given, DrawImmediate or DrawSprites picks the render-system method, and PostDraw
 * checks and copies the arrays. Each closure takes its own reference to the shared render system.
 * Initialize has to run before the others find a renderer to queue on.
 */
#include "engine/render_system/render_system_async.h"

#include "engine/foundation/format.h"
#include "engine/foundation/log.h"
#include "engine/foundation/string.h"
#include "engine/render_system/render_state_cache.h"
#include "engine/task_system/worker_front.h"

#include <utility>

namespace vx::render {

namespace {

// False, with an error line, when the array is given and holds fewer than needed elements.
template <class T> bool Enough(const char *operation, const char *what, const array<T> *given, uint64_t needed) {
	// A null or empty array passes, since it stands for an input not given; only an array that is
	// present and too short is refused. DrawTriangle with count 2 needs 3 * 2 = 6 positions, so an
	// array of 5 logs "DrawTriangle: 5 positions given where the count needs 6", while 6 or more
	// pass.
	if (!given || given->empty() || given->size() >= needed)
		return true;
	error(format("%1: %2 %3 given where the count needs %4")
	          .arg(operation)
	          .arg(given->size())
	          .arg(what)
	          .arg(needed)
	          .c_str());
	return false;
}

} // namespace

// The pointer becomes a counted reference here, and every closure queued below copies that
// reference.
RenderSystemAsync::RenderSystemAsync(RenderSystem *render_system) : render_system(render_system) {}

// Destroying the front neither waits for nor cancels what it queued. The queued closures capture
// render_system and never this; a new operation must do the same, or it could run on a front
// already gone.
RenderSystemAsync::~RenderSystemAsync() = default;

// The template is private and defined in this source file, so only the methods here can
// instantiate it. f is kept in a closure that is not mutable and is therefore called as const: a
// mutable lambda would not compile. R may be void, as both R() and returning a void call are valid
// then.
template <class R, class F> future<R> RenderSystemAsync::Queue(const char *operation, F f) const {
	// The renderer is looked up at the time of the call, not when the closure runs. A caller that
	// has just called Initialize should wait for its future first, or this can still find no
	// renderer and refuse the operation.
	const shared_ptr<gpu::Renderer> target = render_system->ShareRenderer();
	if (!target) {
		error(format("%1: the render system has no renderer").arg(operation).c_str());
		future<R> refused;
		// Completes the future on the spot, so a caller waiting on it does not hang. The answer is
		// a value-initialized R: PurgeCache gives 0 and DrawRenderablesPicking gives false, which
		// look the same as a purge that dropped nothing or a pick that returned false. Only the
		// log line tells them apart.
		detail::complete_with(refused, [] { return R(); });
		return refused;
	}
	return worker_front<gpu::Renderer>::Queue<R>(target,
	                                             [system = render_system, f = std::move(f)] { return f(*system); });
}

// Same lookup and refusal as Queue, but the caller gets no sign of when the call ran or whether it
// was refused. To learn that a posted call is done, wait on the future of a call queued after it,
// such as GetInternalResolution.
template <class F> void RenderSystemAsync::Post(const char *operation, F f) const {
	const shared_ptr<gpu::Renderer> target = render_system->ShareRenderer();
	if (!target) {
		error(format("%1: the render system has no renderer").arg(operation).c_str());
		return;
	}
	worker_front<gpu::Renderer>::Post(target, [system = render_system, f = std::move(f)] { f(*system); });
}

future<RenderSystem::RenderTechnique> RenderSystemAsync::GetRenderTechnique() {
	return Queue<RenderSystem::RenderTechnique>("GetRenderTechnique",
	                                            [](RenderSystem &s) { return s.GetRenderTechnique(); });
}

void RenderSystemAsync::SetRenderTechnique(RenderSystem::RenderTechnique technique) {
	Post("SetRenderTechnique", [technique](RenderSystem &s) { s.SetRenderTechnique(technique); });
}

// Goes through the same queue as the setter, so a read made after SetInternalResolution on the
// same thread sees the state that setter left, even though neither has run when the methods
// return.
future<iVector2> RenderSystemAsync::GetInternalResolution() const {
	return Queue<iVector2>("GetInternalResolution", [](RenderSystem &s) { return s.GetInternalResolution(); });
}

void RenderSystemAsync::SetInternalResolution(const iVector2 &resolution) {
	Post("SetInternalResolution", [resolution](RenderSystem &s) { s.SetInternalResolution(resolution); });
}

future<Vector2> RenderSystemAsync::GetViewportToInternalResolutionRatio() const {
	return Queue<Vector2>("GetViewportToInternalResolutionRatio",
	                      [](RenderSystem &s) { return s.GetViewportToInternalResolutionRatio(); });
}

// Both matrices are captured by value: the references may point to the caller's temporaries, which
// are gone by the time the worker runs.
void RenderSystemAsync::SetView(const Matrix4 &view, const Matrix44 &projection, Eye eye) {
	Post("SetView", [view, projection, eye](RenderSystem &s) { s.SetView(view, projection, eye); });
}

future<uint32_t> RenderSystemAsync::PurgeCache() {
	return Queue<uint32_t>("PurgeCache", [](RenderSystem &s) { return s.PurgeCache(); });
}

// The name is copied into a string owned by the closure, because the caller's characters need not
// outlive this method. The reload itself, file reading included, then takes place on the worker.
void RenderSystemAsync::RefreshCacheEntry(const char *name) {
	Post("RefreshCacheEntry",
	     [name = string(text_or_empty(name))](RenderSystem &s) { s.RefreshCacheEntry(name.text()); });
}

// A frame is the sequence BeginDrawFrame, draws, EndDrawFrame, and only the order of the calls
// holds it together. Calls made by another thread in between are queued in between too, so threads
// that share a renderer must agree on who is drawing a frame.
void RenderSystemAsync::BeginDrawFrame() {
	Post("BeginDrawFrame", [](RenderSystem &s) { s.BeginDrawFrame(); });
}

// The list is captured as a copy, while lights stays a bare pointer that may be null as far as
// this method is concerned. It must remain valid until the worker has passed this call, not merely
// until this method returns.
void RenderSystemAsync::DrawRenderables(const IRenderableList &renderables, LightSystem *lights) {
	Post("DrawRenderables", [renderables, lights](RenderSystem &s) { s.DrawRenderables(renderables, lights); });
}

void RenderSystemAsync::EndDrawFrame() {
	Post("EndDrawFrame", [](RenderSystem &s) { s.EndDrawFrame(); });
}

future<bool> RenderSystemAsync::DrawRenderablesPicking(const IRenderableList &renderables, gpu::RenderTarget *target) {
	return Queue<bool>("DrawRenderablesPicking",
	                   [renderables, t = shared_ptr<gpu::RenderTarget>(target)](RenderSystem &s) {
		                   // The render:: prefix is needed: inside this class the plain name finds
		                   // the member being defined, which hides the free function of the same
		                   // name. The target is held by the closure and passed on as a bare
		                   // pointer for the length of the call.
		                   return render::DrawRenderablesPicking(&s, renderables, t.get());
	                   });
}

future<void> RenderSystemAsync::GrabDisplay(gpu::Texture *texture) {
	// The closure's reference keeps the texture alive until the copy has been made; the future
	// tells when its content may be read.
	return Queue<void>("GrabDisplay",
	                   [t = shared_ptr<gpu::Texture>(texture)](RenderSystem &s) { s.GrabDisplay(t.get()); });
}

void RenderSystemAsync::DrawRasterFontBatch() {
	Post("DrawRasterFontBatch", [](RenderSystem &s) { s.DrawRasterFontBatch(); });
}

void RenderSystemAsync::SetShaderEngineValues() {
	// Qualified for the same reason as in DrawRenderablesPicking: the member hides the free
	// function.
	Post("SetShaderEngineValues", [](RenderSystem &s) { render::SetShaderEngineValues(s); });
}

// Does not use Queue, which would ask the render system for a renderer it does not have yet. The
// worker is chosen from the renderer passed in.
future<bool> RenderSystemAsync::Initialize(gpu::Renderer *renderer, bool full) {
	if (!renderer) {
		error("Initialize: no renderer given to the render system's front");
		future<bool> refused;
		detail::complete_with(refused, [] { return false; });
		return refused;
	}
	const shared_ptr<gpu::Renderer> target(renderer);
	// The closure holds the renderer itself through r, so the bare pointer given to Initialize is
	// valid even if the caller lets go of the renderer right after this call.
	return worker_front<gpu::Renderer>::Queue<bool>(
	    target, [r = target, system = render_system, full] { return system->Initialize(r.get(), full); });
}

future<void> RenderSystemAsync::Free() {
	// Nothing of a render system without a renderer lives on a graphics context: there is nothing
	// to free, and running Free here could meet an Initialize still queued on a worker.
	const shared_ptr<gpu::Renderer> target = render_system->ShareRenderer();
	// No error is logged here, unlike in Queue: freeing a render system that has no renderer
	// counts as done, and the future is ready at once.
	if (!target) {
		future<void> freed;
		detail::complete_with(freed, [] {});
		return freed;
	}
	// Runs behind the draws already queued for this renderer, so they still find the resources
	// they use.
	return worker_front<gpu::Renderer>::Queue<void>(target, [system = render_system] { system->Free(); });
}

// Drawing.

template <class F>
void RenderSystemAsync::PostDraw(const char *operation, uint32_t per_primitive, uint32_t count,
                                 const array<Vector3> *positions, const array<Color> *colors, const array<Vector2> *uvs,
                                 const array<float> *scales, F f) const {
	// Widened to 64 bits before multiplying. With 3 vertices and a count of 1,500,000,000 the
	// product is 4,500,000,000; in 32 bits it would wrap to 205,032,704 and let arrays that are
	// far too short pass.
	const uint64_t needed = uint64_t(per_primitive) * count;
	// Positions, colours and texture coordinates are per vertex, scales per primitive, hence count
	// and not needed for the last. The first short array ends the draw, so one error line is
	// written at most, and this is tested before the renderer is looked up.
	if (!Enough(operation, "positions", positions, needed) || !Enough(operation, "colours", colors, needed) ||
	    !Enough(operation, "texture coordinates", uvs, needed) || !Enough(operation, "scales", scales, count))
		return;
	const shared_ptr<gpu::Renderer> target = render_system->ShareRenderer();
	if (!target) {
		error(format("%1: the render system has no renderer").arg(operation).c_str());
		return;
	}
	// Records offsets only, no pointers, so it can be copied into the closure and applied to the
	// block later. Given arrays are kept whole, even past what the count needs. If positions take
	// 48 bytes, colours 64, and the other two are absent, the offsets are 0, 48, 112, 112, 112;
	// the equal neighbours make uvs and scales read as null.
	const DrawArrays arrays(count, positions, colors, uvs, scales);
	// The writer captures by reference because it fills the block before this method returns,
	// while the caller's arrays still exist. The second closure runs later and captures by value;
	// it must reach the arrays through the block alone.
	if (!worker_front<gpu::Renderer>::PostWithData(
	        target, arrays.GetBytes(), [&](std::byte *block) { arrays.Write(block, positions, colors, uvs, scales); },
	        [arrays, system = render_system, f = std::move(f)](const std::byte *block) { f(*system, arrays, block); }))
		error(format("%1: cannot copy the arrays of a queued draw").arg(operation).c_str());
}

// per_primitive serves both as the number of vertices to check and as the choice of shape: 2 draws
// lines, any other value triangles, so callers pass 2 or 3. Scales are never given here.
void RenderSystemAsync::DrawImmediate(const char *operation, uint32_t per_primitive, bool automatic, uint32_t count,
                                      const array<Vector3> *positions, const array<Color> *colors,
                                      const array<Vector2> *uvs, gpu::Texture *texture) {
	PostDraw(operation, per_primitive, count, positions, colors, uvs, nullptr,
	         [t = shared_ptr<gpu::Texture>(texture), lines = per_primitive == 2,
	          automatic](RenderSystem &s, const DrawArrays &a, const std::byte *block) {
		         // Only the Auto branches pass the texture on; for the plain forms it is held but
		         // not used. The array accessors give null for inputs left out, so one call per
		         // shape covers the RGB, UV and RGBUV variants.
		         if (automatic && lines)
			         s.DrawLineAuto(a.count, a.positions(block), a.colors(block), a.uvs(block), t.get());
		         else if (automatic)
			         s.DrawTriangleAuto(a.count, a.positions(block), a.colors(block), a.uvs(block), t.get());
		         else if (lines)
			         s.DrawLine(a.count, a.positions(block), a.colors(block), a.uvs(block));
		         else
			         s.DrawTriangle(a.count, a.positions(block), a.colors(block), a.uvs(block));
	         });
}

// A sprite is one position, so the per-vertex and per-primitive counts are equal: 10 sprites need
// 10 positions, 10 colours and 10 scales. Texture coordinates are never given, and the texture
// reaches the render system only in the Auto form.
void RenderSystemAsync::DrawSprites(const char *operation, bool automatic, uint32_t count,
                                    const array<Vector3> *positions, const array<Color> *colors,
                                    const array<float> *scales, gpu::Texture *texture, float size) {
	PostDraw(operation, 1, count, positions, colors, nullptr, scales,
	         [t = shared_ptr<gpu::Texture>(texture), automatic, size](RenderSystem &s, const DrawArrays &a,
	                                                                  const std::byte *block) {
		         if (automatic)
			         s.DrawSpriteAuto(a.count, a.positions(block), a.colors(block), a.scales(block), t.get(), size);
		         else
			         s.DrawSprite(a.count, a.positions(block), a.colors(block), a.scales(block), size);
	         });
}

void RenderSystemAsync::DrawLine(uint32_t count, const array<Vector3> *positions, const array<Color> *colors,
                                 const array<Vector2> *uvs) {
	DrawImmediate("DrawLine", 2, false, count, positions, colors, uvs, nullptr);
}
// The suffixes name the inputs a form takes; what a form leaves out is passed on as null. The
// operation name is repeated as text so that an error line shows the form the caller used.
void RenderSystemAsync::DrawLineRGB(uint32_t count, const array<Vector3> *positions, const array<Color> *colors) {
	DrawImmediate("DrawLineRGB", 2, false, count, positions, colors, nullptr, nullptr);
}
void RenderSystemAsync::DrawLineUV(uint32_t count, const array<Vector3> *positions, const array<Vector2> *uvs) {
	DrawImmediate("DrawLineUV", 2, false, count, positions, nullptr, uvs, nullptr);
}
void RenderSystemAsync::DrawLineRGBUV(uint32_t count, const array<Vector3> *positions, const array<Color> *colors,
                                      const array<Vector2> *uvs) {
	DrawImmediate("DrawLineRGBUV", 2, false, count, positions, colors, uvs, nullptr);
}
void RenderSystemAsync::DrawTriangle(uint32_t count, const array<Vector3> *positions, const array<Color> *colors,
                                     const array<Vector2> *uvs) {
	DrawImmediate("DrawTriangle", 3, false, count, positions, colors, uvs, nullptr);
}
void RenderSystemAsync::DrawTriangleRGB(uint32_t count, const array<Vector3> *positions, const array<Color> *colors) {
	DrawImmediate("DrawTriangleRGB", 3, false, count, positions, colors, nullptr, nullptr);
}
void RenderSystemAsync::DrawTriangleUV(uint32_t count, const array<Vector3> *positions, const array<Vector2> *uvs) {
	DrawImmediate("DrawTriangleUV", 3, false, count, positions, nullptr, uvs, nullptr);
}
void RenderSystemAsync::DrawTriangleRGBUV(uint32_t count, const array<Vector3> *positions, const array<Color> *colors,
                                          const array<Vector2> *uvs) {
	DrawImmediate("DrawTriangleRGBUV", 3, false, count, positions, colors, uvs, nullptr);
}
void RenderSystemAsync::DrawSprite(uint32_t count, const array<Vector3> *positions, const array<Color> *colors,
                                   const array<float> *scales, float size) {
	DrawSprites("DrawSprite", false, count, positions, colors, scales, nullptr, size);
}
// Without colours and scales, size is the one measure given for all the sprites. Errors carry the
// same operation name as in the overload above.
void RenderSystemAsync::DrawSprite(uint32_t count, const array<Vector3> *positions, float size) {
	DrawSprites("DrawSprite", false, count, positions, nullptr, nullptr, nullptr, size);
}
void RenderSystemAsync::DrawSpriteRGB(uint32_t count, const array<Vector3> *positions, const array<Color> *colors,
                                      float size) {
	DrawSprites("DrawSpriteRGB", false, count, positions, colors, nullptr, nullptr, size);
}
void RenderSystemAsync::DrawSpriteScaled(uint32_t count, const array<Vector3> *positions, const array<float> *scales,
                                         float size) {
	DrawSprites("DrawSpriteScaled", false, count, positions, nullptr, scales, nullptr, size);
}
void RenderSystemAsync::DrawSpriteRGBScaled(uint32_t count, const array<Vector3> *positions, const array<Color> *colors,
                                            const array<float> *scales, float size) {
	DrawSprites("DrawSpriteRGBScaled", false, count, positions, colors, scales, nullptr, size);
}
void RenderSystemAsync::DrawLineAuto(uint32_t count, const array<Vector3> *positions, const array<Color> *colors,
                                     const array<Vector2> *uvs, gpu::Texture *texture) {
	DrawImmediate("DrawLineAuto", 2, true, count, positions, colors, uvs, texture);
}
// Takes no texture, as there are no coordinates to sample it with.
void RenderSystemAsync::DrawLineAutoRGB(uint32_t count, const array<Vector3> *positions, const array<Color> *colors) {
	DrawImmediate("DrawLineAutoRGB", 2, true, count, positions, colors, nullptr, nullptr);
}
void RenderSystemAsync::DrawLineAutoUV(uint32_t count, const array<Vector3> *positions, const array<Vector2> *uvs,
                                       gpu::Texture *texture) {
	DrawImmediate("DrawLineAutoUV", 2, true, count, positions, nullptr, uvs, texture);
}
void RenderSystemAsync::DrawLineAutoRGBUV(uint32_t count, const array<Vector3> *positions, const array<Color> *colors,
                                          const array<Vector2> *uvs, gpu::Texture *texture) {
	DrawImmediate("DrawLineAutoRGBUV", 2, true, count, positions, colors, uvs, texture);
}
void RenderSystemAsync::DrawTriangleAuto(uint32_t count, const array<Vector3> *positions, const array<Color> *colors,
                                         const array<Vector2> *uvs, gpu::Texture *texture) {
	DrawImmediate("DrawTriangleAuto", 3, true, count, positions, colors, uvs, texture);
}
void RenderSystemAsync::DrawTriangleAutoRGB(uint32_t count, const array<Vector3> *positions,
                                            const array<Color> *colors) {
	DrawImmediate("DrawTriangleAutoRGB", 3, true, count, positions, colors, nullptr, nullptr);
}
void RenderSystemAsync::DrawTriangleAutoUV(uint32_t count, const array<Vector3> *positions, const array<Vector2> *uvs,
                                           gpu::Texture *texture) {
	DrawImmediate("DrawTriangleAutoUV", 3, true, count, positions, nullptr, uvs, texture);
}
void RenderSystemAsync::DrawTriangleAutoRGBUV(uint32_t count, const array<Vector3> *positions,
                                              const array<Color> *colors, const array<Vector2> *uvs,
                                              gpu::Texture *texture) {
	DrawImmediate("DrawTriangleAutoRGBUV", 3, true, count, positions, colors, uvs, texture);
}
void RenderSystemAsync::DrawSpriteAuto(uint32_t count, const array<Vector3> *positions, const array<Color> *colors,
                                       const array<float> *scales, gpu::Texture *texture, float size) {
	DrawSprites("DrawSpriteAuto", true, count, positions, colors, scales, texture, size);
}
// The null colours and scales skip their length checks, so only positions must hold count
// elements.
void RenderSystemAsync::DrawSpriteAuto(uint32_t count, const array<Vector3> *positions, gpu::Texture *texture,
                                       float size) {
	DrawSprites("DrawSpriteAuto", true, count, positions, nullptr, nullptr, texture, size);
}
void RenderSystemAsync::DrawSpriteAutoRGB(uint32_t count, const array<Vector3> *positions, const array<Color> *colors,
                                          gpu::Texture *texture, float size) {
	DrawSprites("DrawSpriteAutoRGB", true, count, positions, colors, nullptr, texture, size);
}
void RenderSystemAsync::DrawSpriteAutoScaled(uint32_t count, const array<Vector3> *positions,
                                             const array<float> *scales, gpu::Texture *texture, float size) {
	DrawSprites("DrawSpriteAutoScaled", true, count, positions, nullptr, scales, texture, size);
}
void RenderSystemAsync::DrawSpriteAutoRGBScaled(uint32_t count, const array<Vector3> *positions,
                                                const array<Color> *colors, const array<float> *scales,
                                                gpu::Texture *texture, float size) {
	DrawSprites("DrawSpriteAutoRGBScaled", true, count, positions, colors, scales, texture, size);
}

} // namespace vx::render
