// The Lua class Sound: a sound a mixer loaded, shared with the mixer.
#include "binding/mixer/mixer_types.h"
#include "binding/runtime/class_declaration.h"

namespace vx::binding {
namespace {

using SoundClass =
    Class<audio::Sound, Method<"GetName", &audio::Sound::GetName>, Method<"IsReady", &audio::Sound::IsReady>>;

} // namespace

ClassRecord &sound_class = SoundClass::record;

} // namespace vx::binding
