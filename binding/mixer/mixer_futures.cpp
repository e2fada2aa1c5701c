// The Lua classes FutureMixerChannelState and FutureMixerPlayState: what asynchronous mixer calls
// answer (a channel's settings, a play state as a number). Channel numbers are FutureInt.
#include "binding/foundation/future_members.h"
#include "binding/mixer/mixer_types.h"

namespace vx::binding {

ClassRecord &mixer_channel_state_future_class = FutureClass<audio::MixerChannelState>::record;
ClassRecord &mixer_play_state_future_class = FutureClass<audio::MixerPlayState>::record;

} // namespace vx::binding
