// The scene's classes in the "vx" namespace table.
#include "binding/module_parts.h"
#include "binding/scene/scene_types.h"

namespace vx::binding {
namespace {

ClassRecord* const classes[] = {&node_class,
                                &frame_renderer_class,
                                &node_future_class,
                                scene_signal_classes[0],
                                scene_signal_classes[1],
                                scene_signal_classes[2],
                                scene_signal_classes[3],
                                scene_signal_classes[4],
                                scene_signal_classes[5]};

} // namespace

const NamespaceRecord scene_part{.name = "vx", .classes = classes};

} // namespace vx::binding
