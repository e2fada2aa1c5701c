// The Lua class RenderSystemAsync: the render system's front, whose queued methods return at once,
// with nothing or with a future, and whose cache methods answer at once as the render system's do.
// Tables become arrays that the front copies before it returns (draw_family.h refuses one shorter
// than the count needs), so a script may change them at once.
#include "binding/foundation/future_types.h"
#include "binding/geometry/geometry_types.h"
#include "binding/math/math_future_types.h"
#include "binding/render_system/draw_family.h"
#include "binding/render_system/render_system_types.h"
#include "binding/runtime/class_declaration.h"
#include "binding/runtime/table_conversion.h"

namespace vx::binding {

namespace {

using A = render::RenderSystemAsync;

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

// The drawing family's calls, each logged under the form's own name.
void Issue(A &front, const draw_family::Call &c) {
	if (c.shape == draw_family::Shape::Sprite)
		front.DrawSprites(c.operation, c.automatic, c.count, c.positions, c.colors, c.scales, c.texture, c.size);
	else
		front.DrawImmediate(c.operation,
		                    draw_family::PerPrimitive(c.shape),
		                    c.automatic,
		                    c.count,
		                    c.positions,
		                    c.colors,
		                    c.uvs,
		                    c.texture);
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
    DrawFamily<A, &Issue>>;

} // namespace

ClassRecord &render_system_async_class = RenderSystemAsyncClass::record;

} // namespace vx::binding
