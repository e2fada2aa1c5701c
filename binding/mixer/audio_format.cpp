// The Lua class AudioFormat: the format of audio data, only ever seen inside its data.
#include "binding/mixer/mixer_types.h"
#include "binding/runtime/class_declaration.h"

namespace vx::binding {
namespace {

using AudioFormatClass = Class<AudioFormat,
                               Destructor<nullptr>,
                               Method<"GetDataSize", &AudioFormat::GetDataSize, Spell<1, "uint">>,
                               Method<"GetEncoding", &AudioFormat::GetEncoding>,
                               Method<"GetChannels", &AudioFormat::GetChannels>,
                               Method<"GetFrequency", &AudioFormat::GetFrequency>,
                               Method<"GetResolution", &AudioFormat::GetResolution>,
                               Constant<"PCM", AudioFormat::PCM>,
                               Constant<"WiiADPCM", AudioFormat::WiiADPCM>>;

} // namespace

ClassRecord &audio_format_class = AudioFormatClass::record;

} // namespace vx::binding
