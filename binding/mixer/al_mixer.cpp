// The Lua class ALMixer: the mixer over OpenAL Soft, made without arguments.
#include "binding/mixer/mixer_types.h"
#include "binding/runtime/class_declaration.h"
#include "engine/mixer/openal/al_mixer.h"

template <>
struct vx::binding::Bound<vx::audio::ALMixer>
    : BoundAs<vx::audio::ALMixer, "vx::audio::ALMixer", "ALMixer", vx::audio::Mixer> {};

namespace vx::binding {
namespace {

using ALMixerClass =
    Class<audio::ALMixer, Constructors<Args<>>, Constant<"max_channel", audio::ALMixer::max_channel>, NoBaseConstants>;

} // namespace

ClassRecord &al_mixer_class = ALMixerClass::record;

} // namespace vx::binding
