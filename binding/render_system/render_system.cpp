// The Lua class RenderSystem: life, settings, view, the resource caches and immediate drawing.
// Tables of points become arrays for the call (draw_family.h).
#include "binding/geometry/geometry_types.h"
#include "binding/render_system/draw_family.h"
#include "binding/render_system/render_system_types.h"
#include "binding/runtime/class_declaration.h"
#include "binding/runtime/table_conversion.h"

#include "engine/foundation/log.h"

#include <lauxlib.h>

namespace vx::binding {
namespace {

using RS = render::RenderSystem;

// The drawing family's calls: a table given empty is an input not given.
template <class T> const T *Data(const array<T> *table) { return table && table->size() ? table->data() : nullptr; }
// Turns one parsed drawing call into one engine call, chosen by its shape and by whether it is
// automatic. A line that is automatic, for example, ends in DrawLineAuto with its texture
// coordinates and texture, while the same line without the flag ends in DrawLine, which takes no
// texture.
void Issue(RS &rs, const draw_family::Call &c) {
	const Vector3 *p = Data(c.positions);
	const Color *colors = Data(c.colors);
	const bool lines = c.shape == draw_family::Shape::Line;
	// Sprites are split off first because they take scales and a size where lines and triangles
	// take texture coordinates.
	if (c.shape == draw_family::Shape::Sprite) {
		// Only the automatic form has a place for the texture; in the other branch c.texture is
		// not passed on.
		if (c.automatic)
			rs.DrawSpriteAuto(c.count, p, colors, Data(c.scales), c.texture, c.size);
		else
			rs.DrawSprite(c.count, p, colors, Data(c.scales), c.size);
	} else if (c.automatic) {
		// Both members have the same signature, so one pointer to member can hold either and the
		// argument list is written once. The last two arguments are fixed at nullptr and 0 for
		// every script call.
		const auto draw = lines ? &RS::DrawLineAuto : &RS::DrawTriangleAuto;
		(rs.*draw)(c.count, p, colors, Data(c.uvs), c.texture, nullptr, 0);
	} else {
		const auto draw = lines ? &RS::DrawLine : &RS::DrawTriangle;
		(rs.*draw)(c.count, p, colors, Data(c.uvs), nullptr, 0);
	}
}

// Copies, never views of the render system.
iVector2 InternalResolution(const RS &rs) { return rs.GetInternalResolution(); }
// Returned by value, so a view state kept by a script does not change when SetView is called
// later, and editing it has no effect until it goes back through SetViewState.
render::ViewState ViewStateCopy(const RS &rs) { return rs.GetViewState(); }

// The cache's entries as a new array; each object gains the reference its box holds.
template <class T> Pushed PushEntries(lua_State *L, const std::vector<shared_ptr<T>> &entries) {
	// The size is only a hint for the allocation. It is an upper bound, since null entries are
	// skipped below.
	lua_createtable(L, int(entries.size()), 0);
	// Counts the entries stored, not those visited, so that the array has no holes: a cache of A,
	// null, B gives t[1] = A and t[2] = B. With a gap, Lua's length operator would not be reliable
	// on the table.
	int at = 0;
	for (const shared_ptr<T> &entry : entries) {
		if (!entry)
			continue;
		PushObject(L, entry.get(), Ownership::Auto);
		// The object just pushed is on top and the table is right below it, hence -2. The call
		// pops the object, so the table is on top again for the next round.
		lua_rawseti(L, -2, ++at);
	}
	// One result, the table left on the stack. An empty cache gives an empty table, not nil, so a
	// script can loop over it without a test.
	return {1};
}
// The three cache readers differ only in the element type that PushEntries deduces. Each call
// builds a fresh table, so what is loaded or purged afterwards does not show in a table a script
// already has.
Pushed GeometryCacheContent(RS &rs, lua_State *L) { return PushEntries(L, rs.GetGeometryCacheContent()); }
Pushed MaterialCacheContent(RS &rs, lua_State *L) { return PushEntries(L, rs.GetMaterialCacheContent()); }
Pushed SurfaceShaderCacheContent(RS &rs, lua_State *L) { return PushEntries(L, rs.GetSurfaceShaderCacheContent()); }

// One render system may exist at a time: a second would take over the process's pointer to the
// first.
RS *NewSystem(lua_State *L) {
	// luaL_error does not return, so the construction below is reached only while the process has
	// no render system. A system created outside the scripts counts as well, since the test reads
	// the process's pointer.
	if (GetRenderSystem())
		luaL_error(L, "vx::render::RenderSystem::RenderSystem: a render system already exists");
	return new RS;
}

// A frame's light system: no script object is one, so only nil reaches the engine.
void DrawRenderables(RS &rs, const RenderableList &renderables, NoLightSystem) {
	// The unnamed parameter only keeps the argument's place in the script's call; its value is not
	// read.
	rs.DrawRenderables(renderables, nullptr);
}
// The program arrives as a plain number, which a script can set to anything, so it is tested
// before it becomes an enum value.
void DrawRenderablesWithPassShader(RS &rs, const RenderableList &renderables, uint32_t shader) {
	// ShaderCount is itself visible to scripts as a constant but is no program, so it is refused
	// too: the valid numbers run from 0 to ShaderCount - 1. The type is unsigned, so no lower
	// bound needs testing.
	if (shader >= render::RenderPass::ShaderCount) {
		// A bad number is logged and nothing is drawn, but no Lua error is raised, so the script's
		// frame goes on to its remaining calls.
		vx::error((string("DrawRenderablesWithPassShader: no pass program ") + to_string(shader)).c_str());
		return;
	}
	rs.DrawRenderablesWithPassShader(renderables, render::RenderPass::Shader(shader));
}
// The engine offers this as a free function, and the wrapper gives it the shape of a method. The
// result is returned directly, where the method of the same name in RenderSystemAsync answers with
// a future.
bool DrawRenderablesPicking(RS &rs, const RenderableList &renderables, gpu::RenderTarget *target) {
	return render::DrawRenderablesPicking(&rs, renderables, target);
}
// A copy, as with the view state: changing the returned colour leaves the system alone until
// SetBackgroundColor is called with it.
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
    DrawFamily<RS, &Issue>,
    Constant<"TechniqueForward", RS::TechniqueForward>,
    Constant<"TechniqueDeferred", RS::TechniqueDeferred>>;

} // namespace

// The class type is local to this file, so its record is given a name here that the class list in
// render_system_part.cpp can refer to.
ClassRecord &render_system_class = RenderSystemClass::record;

} // namespace vx::binding
