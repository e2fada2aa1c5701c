// The Lua class RenderSystemAsync: the render system's front, whose queued methods return at once,
// with nothing or with a future, and whose cache methods answer at once as the render system's do.
// Tables become arrays that the front copies before it returns (draw_tables.h refuses one shorter
// than the count needs), so a script may change them at once.
#include "binding/foundation/future_types.h"
#include "binding/geometry/geometry_types.h"
#include "binding/math/math_future_types.h"
#include "binding/render_system/draw_tables.h"
#include "binding/render_system/render_system_types.h"
#include "binding/runtime/class_declaration.h"
#include "binding/runtime/table_conversion.h"

#include <functional>

namespace vx::binding {

namespace {

using A = render::RenderSystemAsync;
using Points = array<Vector3>;
using Colours = array<Color>;
using Uvs = array<Vector2>;
using Scales = array<float>;
using namespace draw_tables;

// The render system is taken by reference so that nil is refused: a front needs one.
A *NewFront(render::RenderSystem &system) { return new A(&system); }
// A false result raises nothing: the future answers it. nil is refused, since a front queues
// Initialize on the worker of the renderer given.
future<bool> Initialize(A &front, gpu::Renderer &renderer, bool full) { return front.Initialize(&renderer, full); }

// The list and light system as RenderSystem's members take them: a script's RenderableList, and a
// light system only as nil.
void DrawRenderables(A &front, const RenderableList &renderables, NoLightSystem) {
	front.DrawRenderables(renderables, nullptr);
}
future<bool> DrawRenderablesPicking(A &front, const RenderableList &renderables, gpu::RenderTarget *target) {
	return front.DrawRenderablesPicking(renderables, target);
}

// The members of the drawing family: one wrapper per front operation, named by its own Lua symbol
// in the errors. The count needs K entries per primitive (2 per line, 3 per triangle, 1 per
// sprite) in the positions (argument 3) and in every table given after them (from argument 4);
// the other arguments (a texture, the size) pass as they are.
template <class T> struct DrawArg { using type = T; };
template <class T> struct DrawArg<array<T>> { using type = const array<T> &; };
template <class T> T Passed(T value) { return value; }
template <class T> const array<T> *Passed(const array<T> &table) { return &table; }
template <class T> void Check(lua_State *, const char *, int, const T &, uint64_t) {}
template <class T> void Check(lua_State *L, const char *symbol, int arg, const array<T> &table, uint64_t needed) {
	Entries(L, symbol, arg, table, needed);
}

template <auto Member, FixedString Name, uint32_t K, class... Extra>
void Draw(A &front, uint32_t n, const Points &p, typename DrawArg<Extra>::type... extra, lua_State *L) {
	const char *symbol = stored<Join<"RenderSystemAsync_", Name>()>;
	const uint64_t needed = uint64_t(K) * n;
	Positions(L, symbol, p, needed);
	int arg = 4;
	(Check(L, symbol, arg++, extra, needed), ...);
	std::invoke(Member, front, n, &p, Passed(extra)...);
}

using Texture = gpu::Texture *;
// The forms whose front operation is also the general one, with its inputs defaulted or overloaded.
void Line(A &front, uint32_t n, const Points *p) { front.DrawLine(n, p); }
void Triangle(A &front, uint32_t n, const Points *p) { front.DrawTriangle(n, p); }
void LineAuto(A &front, uint32_t n, const Points *p) { front.DrawLineAuto(n, p); }
void TriangleAuto(A &front, uint32_t n, const Points *p) { front.DrawTriangleAuto(n, p); }
void Sprite(A &front, uint32_t n, const Points *p, float size) { front.DrawSprite(n, p, size); }
void SpriteAuto(A &front, uint32_t n, const Points *p, Texture texture, float size) {
	front.DrawSpriteAuto(n, p, texture, size);
}

using IsBool3 = When<IsBoolean(3)>;
using Uint1 = Spell<1, "uint">;

using RenderSystemAsyncClass = Class<
    A,
    Constructors<Form<&NewFront, Spell<0, "vx::render::RenderSystem *">>>,
    Method<"GetRenderSystem", &A::GetRenderSystem>,
    Method<"GetRenderTechnique", &A::GetRenderTechnique>,
    Method<"SetRenderTechnique", &A::SetRenderTechnique>,
    Method<"GetInternalResolution", &A::GetInternalResolution>,
    Method<"SetInternalResolution", &A::SetInternalResolution>,
    Method<"GetViewportToInternalResolutionRatio", &A::GetViewportToInternalResolutionRatio>,
    Method<"SetAA", &A::SetAA, Uint1>,
    Method<"SetView", &A::SetView, Defaults<render::EyeMono>>,
    Method<"PurgeCache", &A::PurgeCache>,
    Method<"RefreshCacheEntry", &A::RefreshCacheEntry>,
    Method<"DrawRasterFontBatch", &A::DrawRasterFontBatch>,
    Method<"HasMaterial", &A::HasMaterial>,
    Overloads<
        "LoadMaterial",
        Form<Pick<shared_ptr<render::Material>(const char *, bool)>(&A::LoadMaterial), Defaults<true>, IsBool3>,
        Form<Pick<shared_ptr<render::Material>(const char *, const char *, DocumentFormat, bool)>(&A::LoadMaterial),
             Defaults<DocumentFormatUnknown, true>,
             Otherwise>>,
    Method<"CreateMaterial", &A::CreateMaterial, Defaults<true>>,
    Method<"HasGeometry", &A::HasGeometry>,
    Overloads<"LoadGeometry",
              Form<Pick<render::sGeometry(const char *, bool)>(&A::LoadGeometry), Defaults<true>, IsBool3>,
              Form<Pick<render::sGeometry(const char *, const char *, DocumentFormat, bool)>(&A::LoadGeometry),
                   Defaults<DocumentFormatUnknown, true>,
                   Otherwise>>,
    Method<"CreateGeometry", &A::CreateGeometry, Defaults<true>>,
    Method<"HasSurfaceShader", &A::HasSurfaceShader>,
    Method<"LoadSurfaceShader", &A::LoadSurfaceShader, Defaults<true>>,
    Method<"BeginDrawFrame", &A::BeginDrawFrame>,
    Method<"DrawRenderables", &DrawRenderables>,
    Method<"EndDrawFrame", &A::EndDrawFrame>,
    Method<"DrawRenderablesPicking", &DrawRenderablesPicking>,
    Method<"GrabDisplay", &A::GrabDisplay>,
    Method<"Initialize", &Initialize, Spell<1, "vx::gpu::Renderer *">, Defaults<true>>,
    Method<"Free", &A::Free>,
    Method<"SetShaderEngineValues", &A::SetShaderEngineValues>,
    Method<"DrawLine", &Draw<&Line, "DrawLine", 2>, Uint1>,
    Method<"DrawLineRGB", &Draw<&A::DrawLineRGB, "DrawLineRGB", 2, Colours>, Uint1>,
    Method<"DrawLineUV", &Draw<&A::DrawLineUV, "DrawLineUV", 2, Uvs>, Uint1>,
    Method<"DrawLineRGBUV", &Draw<&A::DrawLineRGBUV, "DrawLineRGBUV", 2, Colours, Uvs>, Uint1>,
    Method<"DrawTriangle", &Draw<&Triangle, "DrawTriangle", 3>, Uint1>,
    Method<"DrawTriangleRGB", &Draw<&A::DrawTriangleRGB, "DrawTriangleRGB", 3, Colours>, Uint1>,
    Method<"DrawTriangleUV", &Draw<&A::DrawTriangleUV, "DrawTriangleUV", 3, Uvs>, Uint1>,
    Method<"DrawTriangleRGBUV", &Draw<&A::DrawTriangleRGBUV, "DrawTriangleRGBUV", 3, Colours, Uvs>, Uint1>,
    Method<"DrawSprite", &Draw<&Sprite, "DrawSprite", 1, float>, Uint1>,
    Method<"DrawSpriteRGB", &Draw<&A::DrawSpriteRGB, "DrawSpriteRGB", 1, Colours, float>, Uint1>,
    Method<"DrawSpriteScaled", &Draw<&A::DrawSpriteScaled, "DrawSpriteScaled", 1, Scales, float>, Uint1>,
    Method<"DrawSpriteRGBScaled",
           &Draw<&A::DrawSpriteRGBScaled, "DrawSpriteRGBScaled", 1, Colours, Scales, float>,
           Uint1>,
    Method<"DrawLineAuto", &Draw<&LineAuto, "DrawLineAuto", 2>, Uint1>,
    Method<"DrawLineAutoRGB", &Draw<&A::DrawLineAutoRGB, "DrawLineAutoRGB", 2, Colours>, Uint1>,
    Method<"DrawLineAutoUV", &Draw<&A::DrawLineAutoUV, "DrawLineAutoUV", 2, Uvs, Texture>, Uint1>,
    Method<"DrawLineAutoRGBUV", &Draw<&A::DrawLineAutoRGBUV, "DrawLineAutoRGBUV", 2, Colours, Uvs, Texture>, Uint1>,
    Method<"DrawTriangleAuto", &Draw<&TriangleAuto, "DrawTriangleAuto", 3>, Uint1>,
    Method<"DrawTriangleAutoRGB", &Draw<&A::DrawTriangleAutoRGB, "DrawTriangleAutoRGB", 3, Colours>, Uint1>,
    Method<"DrawTriangleAutoUV", &Draw<&A::DrawTriangleAutoUV, "DrawTriangleAutoUV", 3, Uvs, Texture>, Uint1>,
    Method<"DrawTriangleAutoRGBUV",
           &Draw<&A::DrawTriangleAutoRGBUV, "DrawTriangleAutoRGBUV", 3, Colours, Uvs, Texture>,
           Uint1>,
    Method<"DrawSpriteAuto", &Draw<&SpriteAuto, "DrawSpriteAuto", 1, Texture, float>, Uint1>,
    Method<"DrawSpriteAutoRGB", &Draw<&A::DrawSpriteAutoRGB, "DrawSpriteAutoRGB", 1, Colours, Texture, float>, Uint1>,
    Method<"DrawSpriteAutoScaled",
           &Draw<&A::DrawSpriteAutoScaled, "DrawSpriteAutoScaled", 1, Scales, Texture, float>,
           Uint1>,
    Method<"DrawSpriteAutoRGBScaled",
           &Draw<&A::DrawSpriteAutoRGBScaled, "DrawSpriteAutoRGBScaled", 1, Colours, Scales, Texture, float>,
           Uint1>>;

} // namespace

ClassRecord &render_system_async_class = RenderSystemAsyncClass::record;

} // namespace vx::binding
