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

namespace vx::binding {

// The renderable lists and light systems of a frame have no Lua class: no script can hold one, so
// their arguments only refuse what they are given (a list never nil, a light system nil or none).
inline PlainType<"_p_vx__render__IRenderableList", "vx::render::IRenderableList *"> renderable_list_type;
inline PlainType<"_p_vx__core__LightSystem", "vx::core::LightSystem *"> light_system_type;

// An argument of a type without a class: a box of that type's record, or nil where allowed.
template <class T> struct UnboundArg {
	T *pointer = nullptr;
};
using RenderableListArg = UnboundArg<const render::IRenderableList>;
using LightSystemArg = UnboundArg<render::LightSystem>;
template <> struct TypeName<RenderableListArg> : Named<"vx::render::IRenderableList const &"> {};
template <> struct TypeName<LightSystemArg> : Named<"vx::core::LightSystem *"> {};

template <class T> struct Unbound;
template <> struct Unbound<const render::IRenderableList> {
	static constexpr TypeInfo *type = &renderable_list_type.info;
	static constexpr bool nil_allowed = false;
};
template <> struct Unbound<render::LightSystem> {
	static constexpr TypeInfo *type = &light_system_type.info;
	static constexpr bool nil_allowed = true;
};

template <class P>
requires std::is_same_v<Bare<P>, RenderableListArg> || std::is_same_v<Bare<P>, LightSystemArg>
struct Param<P> : ReaderDefaults {
	using Storage = Bare<P>;
	using Of = Unbound<std::remove_pointer_t<decltype(Storage::pointer)>>;
	static bool Kind(lua_State *L, int idx, Storage &) {
		return lua_isuserdata(L, idx) || (Of::nil_allowed && lua_isnil(L, idx));
	}
	static bool Convert(lua_State *L, int idx, Storage &s) {
		if (lua_isnil(L, idx))
			return true;
		UserdataBox *box = ToBox(L, idx);
		if (!box || box->Type() != Of::type)
			return false;
		s.pointer = static_cast<decltype(s.pointer)>(box->pointer);
		return true;
	}
	static Storage &Get(Storage &s) { return s; }
	static const TypeInfo *Wanted() { return Of::type; }
};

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

void DrawRenderables(A &front, RenderableListArg renderables, LightSystemArg lights) {
	front.DrawRenderables(*renderables.pointer, lights.pointer);
}
future<bool> DrawRenderablesPicking(A &front, RenderableListArg renderables, gpu::RenderTarget *target) {
	return front.DrawRenderablesPicking(*renderables.pointer, target);
}

// The members of the drawing family, each named by its own wrapper in the errors; every table is
// checked against the count before the front copies it.
#define VX_DRAW_SYMBOL(name) "RenderSystemAsync_" #name

void DrawLine(A &f, uint32_t n, const Points &p, lua_State *L) {
	Positions(L, VX_DRAW_SYMBOL(DrawLine), p, Lines(n));
	f.DrawLine(n, &p);
}
void DrawLineRGB(A &f, uint32_t n, const Points &p, const Colours &c, lua_State *L) {
	const char *s = VX_DRAW_SYMBOL(DrawLineRGB);
	Positions(L, s, p, Lines(n));
	Entries(L, s, 4, c, Lines(n));
	f.DrawLineRGB(n, &p, &c);
}
void DrawLineUV(A &f, uint32_t n, const Points &p, const Uvs &t, lua_State *L) {
	const char *s = VX_DRAW_SYMBOL(DrawLineUV);
	Positions(L, s, p, Lines(n));
	Entries(L, s, 4, t, Lines(n));
	f.DrawLineUV(n, &p, &t);
}
void DrawLineRGBUV(A &f, uint32_t n, const Points &p, const Colours &c, const Uvs &t, lua_State *L) {
	const char *s = VX_DRAW_SYMBOL(DrawLineRGBUV);
	Positions(L, s, p, Lines(n));
	Entries(L, s, 4, c, Lines(n));
	Entries(L, s, 5, t, Lines(n));
	f.DrawLineRGBUV(n, &p, &c, &t);
}
void DrawTriangle(A &f, uint32_t n, const Points &p, lua_State *L) {
	Positions(L, VX_DRAW_SYMBOL(DrawTriangle), p, Triangles(n));
	f.DrawTriangle(n, &p);
}
void DrawTriangleRGB(A &f, uint32_t n, const Points &p, const Colours &c, lua_State *L) {
	const char *s = VX_DRAW_SYMBOL(DrawTriangleRGB);
	Positions(L, s, p, Triangles(n));
	Entries(L, s, 4, c, Triangles(n));
	f.DrawTriangleRGB(n, &p, &c);
}
void DrawTriangleUV(A &f, uint32_t n, const Points &p, const Uvs &t, lua_State *L) {
	const char *s = VX_DRAW_SYMBOL(DrawTriangleUV);
	Positions(L, s, p, Triangles(n));
	Entries(L, s, 4, t, Triangles(n));
	f.DrawTriangleUV(n, &p, &t);
}
void DrawTriangleRGBUV(A &f, uint32_t n, const Points &p, const Colours &c, const Uvs &t, lua_State *L) {
	const char *s = VX_DRAW_SYMBOL(DrawTriangleRGBUV);
	Positions(L, s, p, Triangles(n));
	Entries(L, s, 4, c, Triangles(n));
	Entries(L, s, 5, t, Triangles(n));
	f.DrawTriangleRGBUV(n, &p, &c, &t);
}
void DrawSprite(A &f, uint32_t n, const Points &p, float size, lua_State *L) {
	Positions(L, VX_DRAW_SYMBOL(DrawSprite), p, Sprites(n));
	f.DrawSprite(n, &p, size);
}
void DrawSpriteRGB(A &f, uint32_t n, const Points &p, const Colours &c, float size, lua_State *L) {
	const char *s = VX_DRAW_SYMBOL(DrawSpriteRGB);
	Positions(L, s, p, Sprites(n));
	Entries(L, s, 4, c, Sprites(n));
	f.DrawSpriteRGB(n, &p, &c, size);
}
void DrawSpriteScaled(A &f, uint32_t n, const Points &p, const Scales &k, float size, lua_State *L) {
	const char *s = VX_DRAW_SYMBOL(DrawSpriteScaled);
	Positions(L, s, p, Sprites(n));
	Entries(L, s, 4, k, Sprites(n));
	f.DrawSpriteScaled(n, &p, &k, size);
}
void DrawSpriteRGBScaled(A &f, uint32_t n, const Points &p, const Colours &c, const Scales &k, float size,
                         lua_State *L) {
	const char *s = VX_DRAW_SYMBOL(DrawSpriteRGBScaled);
	Positions(L, s, p, Sprites(n));
	Entries(L, s, 4, c, Sprites(n));
	Entries(L, s, 5, k, Sprites(n));
	f.DrawSpriteRGBScaled(n, &p, &c, &k, size);
}
void DrawLineAuto(A &f, uint32_t n, const Points &p, lua_State *L) {
	Positions(L, VX_DRAW_SYMBOL(DrawLineAuto), p, Lines(n));
	f.DrawLineAuto(n, &p);
}
void DrawLineAutoRGB(A &f, uint32_t n, const Points &p, const Colours &c, lua_State *L) {
	const char *s = VX_DRAW_SYMBOL(DrawLineAutoRGB);
	Positions(L, s, p, Lines(n));
	Entries(L, s, 4, c, Lines(n));
	f.DrawLineAutoRGB(n, &p, &c);
}
void DrawLineAutoUV(A &f, uint32_t n, const Points &p, const Uvs &t, gpu::Texture *texture, lua_State *L) {
	const char *s = VX_DRAW_SYMBOL(DrawLineAutoUV);
	Positions(L, s, p, Lines(n));
	Entries(L, s, 4, t, Lines(n));
	f.DrawLineAutoUV(n, &p, &t, texture);
}
void DrawLineAutoRGBUV(A &f, uint32_t n, const Points &p, const Colours &c, const Uvs &t, gpu::Texture *texture,
                       lua_State *L) {
	const char *s = VX_DRAW_SYMBOL(DrawLineAutoRGBUV);
	Positions(L, s, p, Lines(n));
	Entries(L, s, 4, c, Lines(n));
	Entries(L, s, 5, t, Lines(n));
	f.DrawLineAutoRGBUV(n, &p, &c, &t, texture);
}
void DrawTriangleAuto(A &f, uint32_t n, const Points &p, lua_State *L) {
	Positions(L, VX_DRAW_SYMBOL(DrawTriangleAuto), p, Triangles(n));
	f.DrawTriangleAuto(n, &p);
}
void DrawTriangleAutoRGB(A &f, uint32_t n, const Points &p, const Colours &c, lua_State *L) {
	const char *s = VX_DRAW_SYMBOL(DrawTriangleAutoRGB);
	Positions(L, s, p, Triangles(n));
	Entries(L, s, 4, c, Triangles(n));
	f.DrawTriangleAutoRGB(n, &p, &c);
}
void DrawTriangleAutoUV(A &f, uint32_t n, const Points &p, const Uvs &t, gpu::Texture *texture, lua_State *L) {
	const char *s = VX_DRAW_SYMBOL(DrawTriangleAutoUV);
	Positions(L, s, p, Triangles(n));
	Entries(L, s, 4, t, Triangles(n));
	f.DrawTriangleAutoUV(n, &p, &t, texture);
}
void DrawTriangleAutoRGBUV(A &f, uint32_t n, const Points &p, const Colours &c, const Uvs &t, gpu::Texture *texture,
                           lua_State *L) {
	const char *s = VX_DRAW_SYMBOL(DrawTriangleAutoRGBUV);
	Positions(L, s, p, Triangles(n));
	Entries(L, s, 4, c, Triangles(n));
	Entries(L, s, 5, t, Triangles(n));
	f.DrawTriangleAutoRGBUV(n, &p, &c, &t, texture);
}
void DrawSpriteAuto(A &f, uint32_t n, const Points &p, gpu::Texture *texture, float size, lua_State *L) {
	Positions(L, VX_DRAW_SYMBOL(DrawSpriteAuto), p, Sprites(n));
	f.DrawSpriteAuto(n, &p, texture, size);
}
void DrawSpriteAutoRGB(A &f, uint32_t n, const Points &p, const Colours &c, gpu::Texture *texture, float size,
                       lua_State *L) {
	const char *s = VX_DRAW_SYMBOL(DrawSpriteAutoRGB);
	Positions(L, s, p, Sprites(n));
	Entries(L, s, 4, c, Sprites(n));
	f.DrawSpriteAutoRGB(n, &p, &c, texture, size);
}
void DrawSpriteAutoScaled(A &f, uint32_t n, const Points &p, const Scales &k, gpu::Texture *texture, float size,
                          lua_State *L) {
	const char *s = VX_DRAW_SYMBOL(DrawSpriteAutoScaled);
	Positions(L, s, p, Sprites(n));
	Entries(L, s, 4, k, Sprites(n));
	f.DrawSpriteAutoScaled(n, &p, &k, texture, size);
}
void DrawSpriteAutoRGBScaled(A &f, uint32_t n, const Points &p, const Colours &c, const Scales &k,
                             gpu::Texture *texture, float size, lua_State *L) {
	const char *s = VX_DRAW_SYMBOL(DrawSpriteAutoRGBScaled);
	Positions(L, s, p, Sprites(n));
	Entries(L, s, 4, c, Sprites(n));
	Entries(L, s, 5, k, Sprites(n));
	f.DrawSpriteAutoRGBScaled(n, &p, &c, &k, texture, size);
}

#undef VX_DRAW_SYMBOL

using IsBool3 = When<IsBoolean(3)>;
using Uint1 = Spell<1, "uint">;

using RenderSystemAsyncClass = Class<A,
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
    Overloads<"LoadMaterial",
        Form<Pick<shared_ptr<render::Material>(const char *, bool)>(&A::LoadMaterial), Defaults<true>, IsBool3>,
        Form<Pick<shared_ptr<render::Material>(const char *, const char *, DocumentFormat, bool)>(&A::LoadMaterial),
             Defaults<DocumentFormatUnknown, true>, Otherwise>>,
    Method<"CreateMaterial", &A::CreateMaterial, Defaults<true>>,
    Method<"HasGeometry", &A::HasGeometry>,
    Overloads<"LoadGeometry",
        Form<Pick<render::sGeometry(const char *, bool)>(&A::LoadGeometry), Defaults<true>, IsBool3>,
        Form<Pick<render::sGeometry(const char *, const char *, DocumentFormat, bool)>(&A::LoadGeometry),
             Defaults<DocumentFormatUnknown, true>, Otherwise>>,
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
    Method<"DrawLine", &DrawLine, Uint1>,
    Method<"DrawLineRGB", &DrawLineRGB, Uint1>,
    Method<"DrawLineUV", &DrawLineUV, Uint1>,
    Method<"DrawLineRGBUV", &DrawLineRGBUV, Uint1>,
    Method<"DrawTriangle", &DrawTriangle, Uint1>,
    Method<"DrawTriangleRGB", &DrawTriangleRGB, Uint1>,
    Method<"DrawTriangleUV", &DrawTriangleUV, Uint1>,
    Method<"DrawTriangleRGBUV", &DrawTriangleRGBUV, Uint1>,
    Method<"DrawSprite", &DrawSprite, Uint1>,
    Method<"DrawSpriteRGB", &DrawSpriteRGB, Uint1>,
    Method<"DrawSpriteScaled", &DrawSpriteScaled, Uint1>,
    Method<"DrawSpriteRGBScaled", &DrawSpriteRGBScaled, Uint1>,
    Method<"DrawLineAuto", &DrawLineAuto, Uint1>,
    Method<"DrawLineAutoRGB", &DrawLineAutoRGB, Uint1>,
    Method<"DrawLineAutoUV", &DrawLineAutoUV, Uint1>,
    Method<"DrawLineAutoRGBUV", &DrawLineAutoRGBUV, Uint1>,
    Method<"DrawTriangleAuto", &DrawTriangleAuto, Uint1>,
    Method<"DrawTriangleAutoRGB", &DrawTriangleAutoRGB, Uint1>,
    Method<"DrawTriangleAutoUV", &DrawTriangleAutoUV, Uint1>,
    Method<"DrawTriangleAutoRGBUV", &DrawTriangleAutoRGBUV, Uint1>,
    Method<"DrawSpriteAuto", &DrawSpriteAuto, Uint1>,
    Method<"DrawSpriteAutoRGB", &DrawSpriteAutoRGB, Uint1>,
    Method<"DrawSpriteAutoScaled", &DrawSpriteAutoScaled, Uint1>,
    Method<"DrawSpriteAutoRGBScaled", &DrawSpriteAutoRGBScaled, Uint1>>;

} // namespace

ClassRecord& render_system_async_class = RenderSystemAsyncClass::record;

} // namespace vx::binding
