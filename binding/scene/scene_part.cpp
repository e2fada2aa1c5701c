// The scene's classes, functions and constants in the "vx" namespace table.
#include "binding/module_parts.h"
#include "binding/runtime/class_declaration.h"
#include "binding/runtime/table_conversion.h"
#include "binding/scene/scene_component_types.h"
#include "binding/scene/scene_overlay_types.h"
#include "binding/scene/scene_types.h"
#include "binding/scene/terrain_navigation_types.h"
#include "engine/scene/documents/scene_serializer.h"

namespace vx::binding {
namespace {

// The arrays of records are named entry by entry: a sixth list class would need its definition,
// the extent in scene_types.h and a new line here. An extent that differs between definition and
// declaration fails to compile, but a line left out here compiles, and the class is then not in
// this table. The entries are read from references and arrays of other source files, so they may
// be filled in during startup. That works because a definition such as scene_event_class binds to
// a static record, which is constant initialization and is done before any dynamic initialization
// runs.
ClassRecord *const classes[] = {&scene_class,
                                &scene_event_class,
                                &scene_system_class,
                                &node_class,
                                &node_event_class,
                                &component_class,
                                &component_info_class,
                                &component_factory_class,
                                &component_compatibility_bitflag_class,
                                scene_list_classes[0],
                                scene_list_classes[1],
                                scene_list_classes[2],
                                scene_list_classes[3],
                                scene_list_classes[4],
                                &frame_renderer_class,
                                &node_future_class,
                                scene_signal_classes[0],
                                scene_signal_classes[1],
                                scene_signal_classes[2],
                                scene_signal_classes[3],
                                scene_signal_classes[4],
                                scene_signal_classes[5],
                                &group_class,
                                &target_class,
                                &instance_class,
                                &scene_overlay_class,
                                &simple_graphic_scene_overlay_class,
                                scene_document_classes[0],
                                scene_document_classes[1],
                                scene_document_classes[2],
                                scene_document_classes[3],
                                post_process_classes[0],
                                post_process_classes[1],
                                post_process_classes[2],
                                post_process_classes[3],
                                post_process_classes[4],
                                &scene_picking_class,
                                // Terrains, decorators and navigation.
                                &terrain_class,
                                &decorator_class,
                                &navigation_class,
                                &navigation_system_class,
                                &navigation_path_class,
                                &navigation_geometry_class,
                                &navigation_config_class,
                                // Placing, viewing, lighting and drawing.
                                &transform_class,
                                &transform_system_class,
                                &camera_class,
                                &environment_class,
                                &object_class,
                                &light_class,
                                &renderable_system_class};
// Records nested in this one, so that functions bound in other source files join without being
// repeated in Members: Project and Unproject come in through camera_functions. Only addresses are
// stored, so setting up this table does not depend on the other records being filled in yet; their
// contents matter once something reads through scene_part.
const NamespaceRecord *const parts[] = {&camera_functions, &terrain_navigation_functions};

// The process's factory, which Lua never owns.
core::ComponentFactory *ProcessComponentFactory() { return core::GetComponentFactory(); }

using core::NodeEvent;
using core::SceneEvent;

using Members =
    NamespaceMembers<Function<"vx::core::GetComponentFactory", &ProcessComponentFactory>,
                     Function<"vx::core::SaveNodeSelectionToObject", &core::SaveNodeSelectionToObject, Owned>,
                     Constant<"NotReady", core::NotReady>,
                     Constant<"Ready", core::Ready>,
                     Constant<"Failed", core::Failed>,
                     Constant<"NonCompatibleComponent", core::NonCompatibleComponent>,
                     Constant<"SceneCompatibleComponent", core::SceneCompatibleComponent>,
                     Constant<"NodeCompatibleComponent", core::NodeCompatibleComponent>,
                     Constant<"NodeEvent_NodeAddedEvent", NodeEvent::NodeAddedEvent>,
                     Constant<"NodeEvent_NodeRemovedEvent", NodeEvent::NodeRemovedEvent>,
                     Constant<"NodeEvent_NodeSetParentEvent", NodeEvent::NodeSetParentEvent>,
                     Constant<"NodeEvent_NodeSetNameEvent", NodeEvent::NodeSetNameEvent>,
                     Constant<"NodeEvent_NodeSetAsCurrentCameraEvent", NodeEvent::NodeSetAsCurrentCameraEvent>,
                     Constant<"SceneEvent_SceneClearedEvent", SceneEvent::SceneClearedEvent>,
                     Constant<"SceneEvent_SceneLoadedEvent", SceneEvent::SceneLoadedEvent>>;

} // namespace

// Joins the four groups under one name. Enum values are flat entries with their class as a prefix,
// so NodeEvent::NodeAddedEvent is listed as NodeEvent_NodeAddedEvent. The designated initializers
// have to keep the order in which NamespaceRecord declares its fields. A const object at namespace
// scope is private to its source file unless an earlier declaration says extern, so the header
// that declares scene_part has to stay included above.
const NamespaceRecord scene_part{
    .name = "vx", .functions = Members::functions, .constants = Members::constants, .classes = classes, .parts = parts};

} // namespace vx::binding
