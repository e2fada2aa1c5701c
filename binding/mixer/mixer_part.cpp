// The mixer's classes in the "vx" namespace table.
#include "binding/mixer/mixer_types.h"
#include "binding/module_parts.h"

namespace vx::binding {
namespace {

ClassRecord* const classes[] = {&mixer_channel_state_class, &mixer_channel_state_future_class,
                                &mixer_play_state_future_class};

} // namespace

const NamespaceRecord mixer_part{.name = "vx", .classes = classes};

} // namespace vx::binding
