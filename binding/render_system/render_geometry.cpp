// The Lua classes RenderGeometry and RenderPass, and the module functions that convert core
// geometry into render geometry and save it back. A conversion calls the renderer, so it runs on
// the renderer's worker (at once without task workers, or when called there) and the script
// waits for it: called from another thread it would use a graphics context bound elsewhere.
#include "binding/geometry/geometry_types.h"
#include "binding/render_system/render_system_types.h"
#include "binding/runtime/class_declaration.h"
#include "binding/scene/scene_types.h"
#include "engine/render_system/light_source.h"
#include "engine/scene/nodes/component.h"
#include "engine/task_system/worker_front.h"

namespace vx::binding {
namespace {

using G = render::Geometry;
using Index = Spell<1, "uint">;

MinMax Bounds(const G &geometry) { return geometry.GetMinMax(); }
// Nil out of range.
shared_ptr<render::Material> GetMaterial(const G &geometry, uint32_t index) { return geometry.GetMaterial(index); }

void Convert(render::RenderSystem *system, const core::Geometry *core, G *geometry) {
	const shared_ptr<gpu::Renderer> renderer(system ? system->GetRenderer() : nullptr);
	if (!renderer) {
		render::CoreGeometryToRenderGeometry(system, core, geometry);
		return;
	}
	// The objects stay alive for the queued call, whatever the script collects meanwhile.
	worker_front<gpu::Renderer>::Queue<void>(
	    renderer,
	    [s = shared_ptr<render::RenderSystem>(system),
	     c = shared_ptr<const core::Geometry>(core),
	     g = shared_ptr<G>(geometry)] { render::CoreGeometryToRenderGeometry(s.get(), c.get(), g.get()); })
	    .wait();
}
bool Save(const G &geometry, core::Geometry &core, const char *path) {
	return render::SaveRenderGeometry(geometry, core, path);
}
bool SaveToItsName(const G &geometry, core::Geometry &core) { return render::SaveRenderGeometry(geometry, core); }

using RenderGeometryClass = Class<G,
                                  Constructor<>,
                                  Method<"Create", &G::Create>,
                                  Method<"SetMaterial", &G::SetMaterial, Index>,
                                  Method<"GetMaterialCount", &G::GetMaterialCount>,
                                  Method<"GetMaterial", &GetMaterial, Index>,
                                  Method<"GetMinMax", &Bounds>>;

using RenderGeometryListClass = Class<shared_array_list<G *>, Constructor<>>;
// Made empty by scripts; the renderables themselves come from the scene.
using RenderableListClass = Class<RenderableList, Constructor<>>;

using P = render::RenderPass;

uint32_t Pass(const P &pass) { return pass.pass; }
uint32_t Shader(const P &pass) { return pass.shader; }
// The scene node of the pass's light, when the light is a scene component; nil outside light passes.
core::Node *Light(const P &pass) {
	const auto *component = dynamic_cast<const core::Component *>(pass.light);
	return component ? component->GetNode() : nullptr;
}

// Scripts only receive render passes from the engine.
using RenderPassClass = Class<P,
                              Destructor<nullptr>,
                              Method<"GetPass", &Pass>,
                              Method<"GetShader", &Shader>,
                              Method<"GetLight", &Light>,
                              // The pass programs, also module constants "RenderPass_<name>" (a debug view's program).
                              Constant<"Depth", P::Depth>,
                              Constant<"DS_GBufferMRT4", P::DS_GBufferMRT4>,
                              Constant<"FS_Constant", P::FS_Constant>,
                              Constant<"FS_PointLight", P::FS_PointLight>,
                              Constant<"FS_PointLightShadowMapping", P::FS_PointLightShadowMapping>,
                              Constant<"FS_LinearLight", P::FS_LinearLight>,
                              Constant<"FS_LinearLightShadowMapping", P::FS_LinearLightShadowMapping>,
                              Constant<"FS_SpotLight", P::FS_SpotLight>,
                              Constant<"FS_SpotLightShadowMapping", P::FS_SpotLightShadowMapping>,
                              Constant<"FS_SpotLightProjection", P::FS_SpotLightProjection>,
                              Constant<"FS_SpotLightProjectionShadowMapping", P::FS_SpotLightProjectionShadowMapping>,
                              Constant<"PP_NormalDepth", P::PP_NormalDepth>,
                              Constant<"PP_Velocity", P::PP_Velocity>,
                              Constant<"Picking", P::Picking>,
                              Constant<"ShaderCount", P::ShaderCount>>;

using Functions =
    NamespaceMembers<Function<"vx::render::CoreGeometryToRenderGeometry", &Convert>,
                     FunctionOverloads<"vx::render::SaveRenderGeometry", Form<&Save>, Form<&SaveToItsName>>>;

} // namespace

ClassRecord &render_geometry_class = RenderGeometryClass::record;
ClassRecord &render_geometry_list_class = RenderGeometryListClass::record;
ClassRecord &renderable_list_class = RenderableListClass::record;
ClassRecord &render_pass_class = RenderPassClass::record;
const NamespaceRecord render_geometry_functions{.name = "vx", .functions = Functions::functions};

} // namespace vx::binding
