// The render system's classes, functions and constants in the "vx" namespace table.
#include "binding/module_parts.h"
#include "binding/render_system/render_system_types.h"
#include "binding/runtime/class_declaration.h"
#include "engine/foundation/log.h"
#include "engine/render_system/render_state_cache.h"

namespace vx::binding {

namespace {

// The process's render system is not the script's to release.
render::RenderSystem *CurrentRenderSystem() { return GetRenderSystem(); }
// The engine reads the renderer without a test; a script may call this before Initialize.
void EngineValues(render::RenderSystem &system) {
	// The failure is logged rather than raised, so the script continues, and the same call works
	// once the system has a renderer.
	if (system.GetRenderer())
		render::SetShaderEngineValues(system);
	else
		vx::error("SetShaderEngineValues: the render system has no renderer");
}

using ModuleMembers = NamespaceMembers<
    Function<"GetRenderSystem", &CurrentRenderSystem, Unowned>,
    Function<"vx::render::SetShaderEngineValues", &EngineValues, Spell<0, "vx::render::RenderSystem &">>,
    Constant<"RenderSystem_TechniqueForward", render::RenderSystem::TechniqueForward>,
    Constant<"RenderSystem_TechniqueDeferred", render::RenderSystem::TechniqueDeferred>,
    Constant<"EyeMono", render::EyeMono>,
    Constant<"EyeStereoLeft", render::EyeStereoLeft>,
    Constant<"EyeStereoRight", render::EyeStereoRight>>;

// RenderMaterial, its list, the renderable list and RenderPass are not here because
// render_geometry_part in iso_surface_functions.cpp lists them. A new class of the render system
// belongs in one of the two lists, or scripts do not get it from either part.
ClassRecord *const classes[] = {&render_system_class,
                                &render_technique_future_class,
                                &surface_shader_class,
                                &render_geometry_class,
                                &view_state_class,
                                &shader_value_class,
                                &render_geometry_list_class,
                                &surface_shader_list_class,
                                &simple_graphic_engine_class,
                                &render_system_async_class};
// Functions kept in a record of their own are nested here and reach the module through this part.
const NamespaceRecord *const parts[] = {&debug_shape_functions};

} // namespace

// Unlike render_geometry_part this record also fills constants, since ModuleMembers mixes
// functions and constants and sorts them into two tables. RenderSystem_TechniqueForward and
// RenderSystem_TechniqueDeferred repeat the values the RenderSystem class carries itself, so both
// places must change together.
const NamespaceRecord render_system_part{.name = "vx",
                                         .functions = ModuleMembers::functions,
                                         .constants = ModuleMembers::constants,
                                         .classes = classes,
                                         .parts = parts};

} // namespace vx::binding
