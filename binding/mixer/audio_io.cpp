// The Lua class AudioIO: a registry of audio codecs. The process's registry is reached through
// GetAudioIO; one a script makes is empty and owned by the script.
#include "binding/mixer/mixer_types.h"
#include "binding/runtime/class_declaration.h"

namespace vx::binding {
namespace {

constexpr const char *no_codec_filter = nullptr;

using AudioIOClass = Class<AudioIO,
                           Constructors<Args<>>,
                           Method<"Open", &AudioIO::Open, Defaults<no_codec_filter>>,
                           Method<"GetSupportedExt", &AudioIO::GetSupportedExt>>;

} // namespace

ClassRecord &audio_io_class = AudioIOClass::record;

} // namespace vx::binding
