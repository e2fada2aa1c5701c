// The Lua class SimpleGraphicEngine. The engine holds plain pointers to the textures, fonts and
// geometries it is given; a script's engine also holds a reference on each of them, handed at the
// next Flush to a call queued after that Flush's draw, so that a garbage collection in between
// cannot free what the draw still reads.
#include "binding/font/font_types.h"
#include "binding/render_system/render_system_types.h"
#include "binding/runtime/class_declaration.h"
#include "binding/runtime/errors.h"
#include "engine/renderer/rendering_worker.h"

#include <mutex>
#include <vector>

namespace vx::binding {
namespace {

using E = render::SimpleGraphicEngine;
using Held = std::vector<shared_ptr<shared_object>>;

// Adds the references to the plain engine. Hold collects one entry per draw call that uses an
// object, and Take empties the list at Flush; both lock the same mutex, so they may be called from
// different threads.
class ScriptGraphicEngine : public E {
public:
	void Hold(shared_object *object) {
		std::lock_guard<std::mutex> locked(lock);
		// Repeats are kept: two Text calls with one font add two entries, each with its own
		// reference, and all of them go at the same release.
		held.emplace_back(object);
	}
	Held *Take() {
		std::lock_guard<std::mutex> locked(lock);
		// The list moves to the heap so that it no longer depends on the engine, which a script
		// may drop before the worker runs the release. The caller owns the result, an empty list
		// included.
		Held *taken = new Held(std::move(held));
		held.clear();
		return taken;
	}

private:
	std::mutex lock;
	Held held;
};

// Every engine a script sees was made by the constructor below.
ScriptGraphicEngine &Script(E &engine) { return static_cast<ScriptGraphicEngine &>(engine); }

E *NewEngine() { return new ScriptGraphicEngine; }
// NewEngine hands out an E *, so the void pointer is first read back as E * and then cast down.
// Deleting the derived type also destroys the mutex and whatever references were not flushed yet.
void DeleteEngine(void *engine) { delete static_cast<ScriptGraphicEngine *>(static_cast<E *>(engine)); }

void Release(Held *held) { delete held; }

// In the binding only size may be left out; it is then 1.
void Text(E &engine,
          lua_State *L,
          float x,
          float y,
          float z,
          const char *text,
          ColorArg color,
          render::RasterFont *font,
          float size) {
	// A null font is refused before anything is held or queued. The 7 counts the engine as
	// argument 1 and skips the Lua state: x, y, z are 2 to 4, text 5, color 6, font 7.
	if (!font)
		RaiseKindError(L, "vx::render::SimpleGraphicEngine::Text", 7, "vx::render::RasterFont *");
	// The reference is taken before the engine stores its plain pointer, so there is no moment
	// when only the engine knows the font.
	Script(engine).Hold(font);
	engine.Text(x, y, z, text, color, font, size);
}
void Quad(E &engine,
          float x1,
          float y1,
          float z1,
          float x2,
          float y2,
          float z2,
          float x3,
          float y3,
          float z3,
          float x4,
          float y4,
          float z4,
          float u0,
          float v0,
          float u1,
          float v1,
          gpu::Texture *texture,
          ColorArg c1,
          ColorArg c2,
          ColorArg c3,
          ColorArg c4) {
	// Unlike a font or geometry, a texture may be null: nothing is held then, and the engine gets
	// the null pointer.
	if (texture)
		Script(engine).Hold(texture);
	engine.Quad(x1, y1, z1, x2, y2, z2, x3, y3, z3, x4, y4, z4, u0, v0, u1, v1, texture, c1, c2, c3, c4);
}
void Geometry(E &engine,
              float x,
              float y,
              float z,
              float rx,
              float ry,
              float rz,
              float sx,
              float sy,
              float sz,
              render::Geometry *geometry,
              lua_State *L) {
	// Counted as in Text: the engine is 1, the nine floats are 2 to 10, and the geometry is 11.
	if (!geometry)
		RaiseKindError(L, "vx::render::SimpleGraphicEngine::Geometry", 11, "vx::render::Geometry *");
	Script(engine).Hold(geometry);
	engine.Geometry(x, y, z, rx, ry, rz, sx, sy, sz, geometry);
}
// Line and Triangle pass only numbers and colors, so there is no object to hold.
void Line(E &engine, float x1, float y1, float z1, float x2, float y2, float z2, ColorArg c1, ColorArg c2) {
	engine.Line(x1, y1, z1, x2, y2, z2, c1, c2);
}
void Triangle(E &engine,
              float x1,
              float y1,
              float z1,
              float x2,
              float y2,
              float z2,
              float x3,
              float y3,
              float z3,
              ColorArg c1,
              ColorArg c2,
              ColorArg c3) {
	engine.Triangle(x1, y1, z1, x2, y2, z2, x3, y3, z3, c1, c2, c3);
}
// The references held so far go with a call queued behind the draw, on the same worker.
void Flush(E &engine, render::RenderSystem &system) {
	// Must come before the release is queued, since otherwise the worker could drop the references
	// ahead of the draw that reads them.
	engine.Flush(system);
	// Take runs here on the calling thread, while the lambda is built; only Release waits for the
	// worker. After two Text calls and one textured Quad, three entries leave with this call and
	// the next draw starts an empty list.
	QueueCall([held = Script(engine).Take()] { Release(held); }, gpu::RenderingWorker());
}

using SimpleGraphicEngineClass = Class<E,
                                       Constructors<Form<&NewEngine>>,
                                       Destructor<&DeleteEngine>,
                                       Method<"SetBlendMode", &E::SetBlendMode>,
                                       Method<"GetBlendMode", &E::GetBlendMode>,
                                       Method<"SetDepthWrite", &E::SetDepthWrite>,
                                       Method<"GetDepthWrite", &E::GetDepthWrite>,
                                       Method<"SetDepthTest", &E::SetDepthTest>,
                                       Method<"GetDepthTest", &E::GetDepthTest>,
                                       Method<"Line", &Line>,
                                       Method<"Triangle", &Triangle>,
                                       Method<"Text", &Text, Defaults<1.f>>,
                                       Method<"Quad", &Quad>,
                                       Method<"Geometry", &Geometry>,
                                       Method<"Flush", &Flush>>;

} // namespace

ClassRecord &simple_graphic_engine_class = SimpleGraphicEngineClass::record;

} // namespace vx::binding
