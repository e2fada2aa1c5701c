// The mixer area's classes, functions and constants in the "vx" namespace table.
#include "binding/mixer/mixer_types.h"
#include "binding/module_parts.h"
#include "binding/runtime/class_declaration.h"
#include "binding/runtime/value_conversion.h"
#include "engine/foundation/binary_blob.h"
#include "engine/foundation/log.h"
#include "engine/mixer/extract_audio_data.h"

namespace vx::binding {
namespace {

ClassRecord *const classes[] = {&mixer_class,
                                &al_mixer_class,
                                &mixer_async_class,
                                &mixer_channel_state_class,
                                &sound_class,
                                &audio_io_class,
                                &audio_format_class,
                                &audio_data_class,
                                &mixer_channel_state_future_class,
                                &mixer_play_state_future_class};

// The byte count and a blob of those bytes, which Lua owns; data is refused when nil. The array
// may be longer than what was read (its size came from the data's own estimate).
Pushed Extract(lua_State *L, AudioData &data) {
	ByteArray bytes;
	const uint64_t count = ExtractAudioData(&data, bytes);
	BinaryBlob blob;
	if (count && !blob.Write(bytes.data(), size_t(count)))
		error("Failed to copy the extracted audio data");
	lua_pushnumber(L, lua_Number(count));
	PushBinaryBlob(L, blob);
	return Pushed{2};
}

// The process's registry, which the engine owns.
AudioIO *ProcessAudioIO() { return GetAudioIO(); }

using Members = NamespaceMembers<Function<"vx::GetAudioIO", &ProcessAudioIO>,
                                 Function<"vx::ExtractAudioData", &Extract, Spell<1, "vx::AudioData *">>,
                                 Constant<"MixerNoLoop", audio::MixerNoLoop>,
                                 Constant<"MixerRepeat", audio::MixerRepeat>,
                                 Constant<"MixerLoopInvalidChannel", audio::MixerLoopInvalidChannel>,
                                 Constant<"MixerStopped", audio::MixerStopped>,
                                 Constant<"MixerPlaying", audio::MixerPlaying>,
                                 Constant<"MixerPaused", audio::MixerPaused>,
                                 Constant<"MixerStateInvalidChannel", audio::MixerStateInvalidChannel>>;

} // namespace

const NamespaceRecord mixer_part{
    .name = "vx", .functions = Members::functions, .constants = Members::constants, .classes = classes};

} // namespace vx::binding
