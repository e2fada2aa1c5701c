// The Lua class MixerChannelState: a copy of one mixer channel's settings, owned by its box.
#include "binding/mixer/mixer_types.h"
#include "binding/runtime/class_declaration.h"

namespace vx::binding {

ClassRecord& mixer_channel_state_class = Class<audio::MixerChannelState>::record;

} // namespace vx::binding
