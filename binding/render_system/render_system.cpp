// The Lua class RenderSystem: life, settings, view, the resource caches and immediate drawing.
// Tables of points become arrays for the call (draw_tables.h).
#include "binding/geometry/geometry_types.h"
#include "binding/render_system/draw_tables.h"
#include "binding/render_system/render_system_types.h"
#include "binding/runtime/class_declaration.h"
#include "binding/runtime/table_conversion.h"

#include "engine/foundation/log.h"

#include <lauxlib.h>

namespace vx::binding {
namespace {

using RS = render::RenderSystem;
using Points = array<Vector3>;
using Colours = array<Color>;
using Uvs = array<Vector2>;
using Scales = array<float>;

using namespace draw_tables;

// The members of the drawing family, each named by its own wrapper in the errors.
#define VX_DRAW_SYMBOL(name) "RenderSystem_" #name

void DrawLine(RS &rs, uint32_t n, const Points &p, lua_State *L) {
	rs.DrawLine(n, Positions(L, VX_DRAW_SYMBOL(DrawLine), p, Lines(n)));
}
void DrawLineRGB(RS &rs, uint32_t n, const Points &p, const Colours &c, lua_State *L) {
	const char *s = VX_DRAW_SYMBOL(DrawLineRGB);
	rs.DrawLine(n, Positions(L, s, p, Lines(n)), Entries(L, s, 4, c, Lines(n)));
}
void DrawLineUV(RS &rs, uint32_t n, const Points &p, const Uvs &t, lua_State *L) {
	const char *s = VX_DRAW_SYMBOL(DrawLineUV);
	rs.DrawLine(n, Positions(L, s, p, Lines(n)), nullptr, Entries(L, s, 4, t, Lines(n)));
}
void DrawLineRGBUV(RS &rs, uint32_t n, const Points &p, const Colours &c, const Uvs &t, lua_State *L) {
	const char *s = VX_DRAW_SYMBOL(DrawLineRGBUV);
	rs.DrawLine(n, Positions(L, s, p, Lines(n)), Entries(L, s, 4, c, Lines(n)), Entries(L, s, 5, t, Lines(n)));
}
void DrawTriangle(RS &rs, uint32_t n, const Points &p, lua_State *L) {
	rs.DrawTriangle(n, Positions(L, VX_DRAW_SYMBOL(DrawTriangle), p, Triangles(n)));
}
void DrawTriangleRGB(RS &rs, uint32_t n, const Points &p, const Colours &c, lua_State *L) {
	const char *s = VX_DRAW_SYMBOL(DrawTriangleRGB);
	rs.DrawTriangle(n, Positions(L, s, p, Triangles(n)), Entries(L, s, 4, c, Triangles(n)));
}
void DrawTriangleUV(RS &rs, uint32_t n, const Points &p, const Uvs &t, lua_State *L) {
	const char *s = VX_DRAW_SYMBOL(DrawTriangleUV);
	rs.DrawTriangle(n, Positions(L, s, p, Triangles(n)), nullptr, Entries(L, s, 4, t, Triangles(n)));
}
void DrawTriangleRGBUV(RS &rs, uint32_t n, const Points &p, const Colours &c, const Uvs &t, lua_State *L) {
	const char *s = VX_DRAW_SYMBOL(DrawTriangleRGBUV);
	rs.DrawTriangle(
	    n, Positions(L, s, p, Triangles(n)), Entries(L, s, 4, c, Triangles(n)), Entries(L, s, 5, t, Triangles(n)));
}
void DrawSprite(RS &rs, uint32_t n, const Points &p, float size, lua_State *L) {
	rs.DrawSprite(n, Positions(L, VX_DRAW_SYMBOL(DrawSprite), p, Sprites(n)), nullptr, nullptr, size);
}
void DrawSpriteRGB(RS &rs, uint32_t n, const Points &p, const Colours &c, float size, lua_State *L) {
	const char *s = VX_DRAW_SYMBOL(DrawSpriteRGB);
	rs.DrawSprite(n, Positions(L, s, p, Sprites(n)), Entries(L, s, 4, c, Sprites(n)), nullptr, size);
}
void DrawSpriteScaled(RS &rs, uint32_t n, const Points &p, const Scales &k, float size, lua_State *L) {
	const char *s = VX_DRAW_SYMBOL(DrawSpriteScaled);
	rs.DrawSprite(n, Positions(L, s, p, Sprites(n)), nullptr, Entries(L, s, 4, k, Sprites(n)), size);
}
void DrawSpriteRGBScaled(
    RS &rs, uint32_t n, const Points &p, const Colours &c, const Scales &k, float size, lua_State *L) {
	const char *s = VX_DRAW_SYMBOL(DrawSpriteRGBScaled);
	rs.DrawSprite(
	    n, Positions(L, s, p, Sprites(n)), Entries(L, s, 4, c, Sprites(n)), Entries(L, s, 5, k, Sprites(n)), size);
}
void DrawLineAuto(RS &rs, uint32_t n, const Points &p, lua_State *L) {
	rs.DrawLineAuto(n, Positions(L, VX_DRAW_SYMBOL(DrawLineAuto), p, Lines(n)), nullptr, nullptr, nullptr);
}
void DrawLineAutoRGB(RS &rs, uint32_t n, const Points &p, const Colours &c, lua_State *L) {
	const char *s = VX_DRAW_SYMBOL(DrawLineAutoRGB);
	rs.DrawLineAuto(n, Positions(L, s, p, Lines(n)), Entries(L, s, 4, c, Lines(n)), nullptr, nullptr);
}
void DrawLineAutoUV(RS &rs, uint32_t n, const Points &p, const Uvs &t, gpu::Texture *texture, lua_State *L) {
	const char *s = VX_DRAW_SYMBOL(DrawLineAutoUV);
	rs.DrawLineAuto(n, Positions(L, s, p, Lines(n)), nullptr, Entries(L, s, 4, t, Lines(n)), texture);
}
void DrawLineAutoRGBUV(
    RS &rs, uint32_t n, const Points &p, const Colours &c, const Uvs &t, gpu::Texture *texture, lua_State *L) {
	const char *s = VX_DRAW_SYMBOL(DrawLineAutoRGBUV);
	rs.DrawLineAuto(
	    n, Positions(L, s, p, Lines(n)), Entries(L, s, 4, c, Lines(n)), Entries(L, s, 5, t, Lines(n)), texture);
}
void DrawTriangleAuto(RS &rs, uint32_t n, const Points &p, lua_State *L) {
	rs.DrawTriangleAuto(n, Positions(L, VX_DRAW_SYMBOL(DrawTriangleAuto), p, Triangles(n)), nullptr, nullptr, nullptr);
}
void DrawTriangleAutoRGB(RS &rs, uint32_t n, const Points &p, const Colours &c, lua_State *L) {
	const char *s = VX_DRAW_SYMBOL(DrawTriangleAutoRGB);
	rs.DrawTriangleAuto(n, Positions(L, s, p, Triangles(n)), Entries(L, s, 4, c, Triangles(n)), nullptr, nullptr);
}
void DrawTriangleAutoUV(RS &rs, uint32_t n, const Points &p, const Uvs &t, gpu::Texture *texture, lua_State *L) {
	const char *s = VX_DRAW_SYMBOL(DrawTriangleAutoUV);
	rs.DrawTriangleAuto(n, Positions(L, s, p, Triangles(n)), nullptr, Entries(L, s, 4, t, Triangles(n)), texture);
}
void DrawTriangleAutoRGBUV(
    RS &rs, uint32_t n, const Points &p, const Colours &c, const Uvs &t, gpu::Texture *texture, lua_State *L) {
	const char *s = VX_DRAW_SYMBOL(DrawTriangleAutoRGBUV);
	rs.DrawTriangleAuto(n,
	                    Positions(L, s, p, Triangles(n)),
	                    Entries(L, s, 4, c, Triangles(n)),
	                    Entries(L, s, 5, t, Triangles(n)),
	                    texture);
}
void DrawSpriteAuto(RS &rs, uint32_t n, const Points &p, gpu::Texture *texture, float size, lua_State *L) {
	rs.DrawSpriteAuto(n, Positions(L, VX_DRAW_SYMBOL(DrawSpriteAuto), p, Sprites(n)), nullptr, nullptr, texture, size);
}
void DrawSpriteAutoRGB(
    RS &rs, uint32_t n, const Points &p, const Colours &c, gpu::Texture *texture, float size, lua_State *L) {
	const char *s = VX_DRAW_SYMBOL(DrawSpriteAutoRGB);
	rs.DrawSpriteAuto(n, Positions(L, s, p, Sprites(n)), Entries(L, s, 4, c, Sprites(n)), nullptr, texture, size);
}
void DrawSpriteAutoScaled(
    RS &rs, uint32_t n, const Points &p, const Scales &k, gpu::Texture *texture, float size, lua_State *L) {
	const char *s = VX_DRAW_SYMBOL(DrawSpriteAutoScaled);
	rs.DrawSpriteAuto(n, Positions(L, s, p, Sprites(n)), nullptr, Entries(L, s, 4, k, Sprites(n)), texture, size);
}
void DrawSpriteAutoRGBScaled(RS &rs,
                             uint32_t n,
                             const Points &p,
                             const Colours &c,
                             const Scales &k,
                             gpu::Texture *texture,
                             float size,
                             lua_State *L) {
	const char *s = VX_DRAW_SYMBOL(DrawSpriteAutoRGBScaled);
	rs.DrawSpriteAuto(n,
	                  Positions(L, s, p, Sprites(n)),
	                  Entries(L, s, 4, c, Sprites(n)),
	                  Entries(L, s, 5, k, Sprites(n)),
	                  texture,
	                  size);
}

#undef VX_DRAW_SYMBOL

// Copies, never views of the render system.
iVector2 InternalResolution(const RS &rs) { return rs.GetInternalResolution(); }
render::ViewState ViewStateCopy(const RS &rs) { return rs.GetViewState(); }

// The cache's entries as a new array; each object gains the reference its box holds.
template <class T> Pushed PushEntries(lua_State *L, const std::vector<shared_ptr<T>> &entries) {
	lua_createtable(L, int(entries.size()), 0);
	int at = 0;
	for (const shared_ptr<T> &entry : entries) {
		if (!entry)
			continue;
		PushObject(L, entry.get(), Ownership::Auto);
		lua_rawseti(L, -2, ++at);
	}
	return {1};
}
Pushed GeometryCacheContent(RS &rs, lua_State *L) { return PushEntries(L, rs.GetGeometryCacheContent()); }
Pushed MaterialCacheContent(RS &rs, lua_State *L) { return PushEntries(L, rs.GetMaterialCacheContent()); }
Pushed SurfaceShaderCacheContent(RS &rs, lua_State *L) { return PushEntries(L, rs.GetSurfaceShaderCacheContent()); }

// One render system may exist at a time: a second would take over the process's pointer to the
// first.
RS *NewSystem(lua_State *L) {
	if (GetRenderSystem())
		luaL_error(L, "vx::render::RenderSystem::RenderSystem: a render system already exists");
	return new RS;
}

// A frame's light system: no script object is one, so only nil reaches the engine.
void DrawRenderables(RS &rs, const RenderableList &renderables, NoLightSystem) {
	rs.DrawRenderables(renderables, nullptr);
}
void DrawRenderablesWithPassShader(RS &rs, const RenderableList &renderables, uint32_t shader) {
	if (shader >= render::RenderPass::ShaderCount) {
		vx::error((string("DrawRenderablesWithPassShader: no pass program ") + to_string(shader)).c_str());
		return;
	}
	rs.DrawRenderablesWithPassShader(renderables, render::RenderPass::Shader(shader));
}
bool DrawRenderablesPicking(RS &rs, const RenderableList &renderables, gpu::RenderTarget *target) {
	return render::DrawRenderablesPicking(&rs, renderables, target);
}
Color BackgroundColor(const RS &rs) { return rs.GetBackgroundColor(); }
Color AmbientColor(const RS &rs) { return rs.GetAmbientColor(); }

using IsBool3 = When<IsBoolean(3)>;
using SelfConst = Spell<0, "vx::render::RenderSystem const *">;

using RenderSystemClass = Class<
    RS,
    Constructors<Form<&NewSystem>>,
    Method<"Initialize", &RS::Initialize, Defaults<true>>,
    Method<"Free", &RS::Free>,
    Method<"GetRenderer", &RS::GetRenderer>,
    Method<"GetRenderTechnique", &RS::GetRenderTechnique>,
    Method<"SetRenderTechnique", &RS::SetRenderTechnique>,
    Method<"SetInternalResolution", &RS::SetInternalResolution>,
    Method<"GetInternalResolution", &InternalResolution>,
    Method<"GetViewportToInternalResolutionRatio", &RS::GetViewportToInternalResolutionRatio>,
    Method<"SetAA", &RS::SetAA, Spell<1, "uint">>,
    Method<"SetView", &RS::SetView, Defaults<render::EyeMono>>,
    Method<"GetViewState", &ViewStateCopy>,
    Method<"SetViewState", &RS::SetViewState>,
    Method<"GrabDisplay", &RS::GrabDisplay>,
    Method<"PurgeCache", &RS::PurgeCache>,
    Method<"RefreshCacheEntry", &RS::RefreshCacheEntry>,
    Method<"HasMaterial", &RS::HasMaterial, SelfConst>,
    Method<"CreateMaterial", &RS::CreateMaterial, Defaults<true>>,
    Overloads<
        "LoadMaterial",
        Form<Pick<shared_ptr<render::Material>(const char *, bool)>(&RS::LoadMaterial), Defaults<true>, IsBool3>,
        Form<Pick<shared_ptr<render::Material>(const char *, const char *, DocumentFormat, bool)>(&RS::LoadMaterial),
             Defaults<DocumentFormatUnknown, true>,
             Otherwise>>,
    Method<"HasGeometry", &RS::HasGeometry, SelfConst>,
    Method<"CreateGeometry", &RS::CreateGeometry, Defaults<true>>,
    Overloads<"LoadGeometry",
              Form<Pick<render::sGeometry(const char *, bool)>(&RS::LoadGeometry), Defaults<true>, IsBool3>,
              Form<Pick<render::sGeometry(const char *, const char *, DocumentFormat, bool)>(&RS::LoadGeometry),
                   Defaults<DocumentFormatUnknown, true>,
                   Otherwise>>,
    Method<"HasSurfaceShader", &RS::HasSurfaceShader, SelfConst>,
    Overloads<"LoadSurfaceShader",
              Form<Pick<shared_ptr<render::SurfaceShader>(const char *, bool)>(&RS::LoadSurfaceShader),
                   Defaults<true>,
                   IsBool3>,
              Form<Pick<shared_ptr<render::SurfaceShader>(const char *, const char *, bool)>(&RS::LoadSurfaceShader),
                   Defaults<true>,
                   Otherwise>>,
    Method<"GetGeometryCacheContent", &GeometryCacheContent>,
    Method<"GetMaterialCacheContent", &MaterialCacheContent>,
    Method<"GetSurfaceShaderCacheContent", &SurfaceShaderCacheContent>,
    Method<"BeginDrawFrame", &RS::BeginDrawFrame>,
    Method<"DrawRenderables", &DrawRenderables>,
    Method<"DrawRenderablesWithPassShader", &DrawRenderablesWithPassShader, Spell<2, "vx::render::RenderPass::Shader">>,
    Method<"DrawRenderablesPicking", &DrawRenderablesPicking>,
    Method<"EndDrawFrame", &RS::EndDrawFrame>,
    Method<"SetBackgroundColor", &RS::SetBackgroundColor>,
    Method<"GetBackgroundColor", &BackgroundColor>,
    Method<"SetAmbientColor", &RS::SetAmbientColor>,
    Method<"GetAmbientColor", &AmbientColor>,
    Method<"GetClock", &RS::GetClock>,
    Method<"DrawFullscreenQuad", &RS::DrawFullscreenQuad>,
    Method<"DrawRasterFontBatch", &RS::DrawRasterFontBatch>,
    Method<"DrawLine", &DrawLine, Spell<1, "uint">>,
    Method<"DrawLineRGB", &DrawLineRGB, Spell<1, "uint">>,
    Method<"DrawLineUV", &DrawLineUV, Spell<1, "uint">>,
    Method<"DrawLineRGBUV", &DrawLineRGBUV, Spell<1, "uint">>,
    Method<"DrawTriangle", &DrawTriangle, Spell<1, "uint">>,
    Method<"DrawTriangleRGB", &DrawTriangleRGB, Spell<1, "uint">>,
    Method<"DrawTriangleUV", &DrawTriangleUV, Spell<1, "uint">>,
    Method<"DrawTriangleRGBUV", &DrawTriangleRGBUV, Spell<1, "uint">>,
    Method<"DrawSprite", &DrawSprite, Spell<1, "uint">>,
    Method<"DrawSpriteRGB", &DrawSpriteRGB, Spell<1, "uint">>,
    Method<"DrawSpriteScaled", &DrawSpriteScaled, Spell<1, "uint">>,
    Method<"DrawSpriteRGBScaled", &DrawSpriteRGBScaled, Spell<1, "uint">>,
    Method<"DrawLineAuto", &DrawLineAuto, Spell<1, "uint">>,
    Method<"DrawLineAutoRGB", &DrawLineAutoRGB, Spell<1, "uint">>,
    Method<"DrawLineAutoUV", &DrawLineAutoUV, Spell<1, "uint">>,
    Method<"DrawLineAutoRGBUV", &DrawLineAutoRGBUV, Spell<1, "uint">>,
    Method<"DrawTriangleAuto", &DrawTriangleAuto, Spell<1, "uint">>,
    Method<"DrawTriangleAutoRGB", &DrawTriangleAutoRGB, Spell<1, "uint">>,
    Method<"DrawTriangleAutoUV", &DrawTriangleAutoUV, Spell<1, "uint">>,
    Method<"DrawTriangleAutoRGBUV", &DrawTriangleAutoRGBUV, Spell<1, "uint">>,
    Method<"DrawSpriteAuto", &DrawSpriteAuto, Spell<1, "uint">>,
    Method<"DrawSpriteAutoRGB", &DrawSpriteAutoRGB, Spell<1, "uint">>,
    Method<"DrawSpriteAutoScaled", &DrawSpriteAutoScaled, Spell<1, "uint">>,
    Method<"DrawSpriteAutoRGBScaled", &DrawSpriteAutoRGBScaled, Spell<1, "uint">>,
    Constant<"TechniqueForward", RS::TechniqueForward>,
    Constant<"TechniqueDeferred", RS::TechniqueDeferred>>;

} // namespace

ClassRecord &render_system_class = RenderSystemClass::record;

} // namespace vx::binding
