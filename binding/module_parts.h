#pragma once

// The groups of members that each area adds to the "vx" namespace table.

#include "binding/runtime/class_record.h"

namespace vx::binding {

extern const NamespaceRecord io_part;
extern const NamespaceRecord plugin_functions;
extern const NamespaceRecord foundation_part;
extern const NamespaceRecord math_part;
extern const NamespaceRecord window_part;
extern const NamespaceRecord input_part;
extern const NamespaceRecord core_part;
extern const NamespaceRecord picture_part;
extern const NamespaceRecord font_part;
extern const NamespaceRecord document_part;
extern const NamespaceRecord reflection_part;
extern const NamespaceRecord scene_part;
extern const NamespaceRecord mixer_part;
extern const NamespaceRecord video_part;
extern const NamespaceRecord render_system_part;
extern const NamespaceRecord math_futures_part;
extern const NamespaceRecord renderer_part;
extern const NamespaceRecord plus_part;
extern const NamespaceRecord geometry_part;
extern const NamespaceRecord render_geometry_part;
extern const NamespaceRecord script_part;
extern const NamespaceRecord imgui_part;
// Physics: bodies, shapes, joints and the physic system.
extern const NamespaceRecord physics_part;

} // namespace vx::binding
