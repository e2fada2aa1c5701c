// The Lua class Mixer: the engine's mixer, called directly on the script's thread. The operations
// that take a channel state read the mixer's default at the moment of the call when none is given.
#include "binding/mixer/mixer_types.h"
#include "binding/runtime/class_declaration.h"

namespace vx::binding {
namespace {

using audio::Mixer;
using audio::MixerChannel;
using audio::MixerChannelState;
using audio::Sound;

// The state parameter is a copy made for this call, so the mixer gets that copy and not the object
// the script holds. Start, StreamData and Stream are bound as such pairs, one function taking a
// state and one without.
MixerChannel StartWith(Mixer &mixer, Sound *sound, MixerChannelState state) { return mixer.Start(sound, state); }
// A Defaults<...> entry, as SetMasterVolume has, fixes its value at compile time. The default
// state is a writable static that scripts can assign, so it has to be read in the body: after a
// script sets its volume to 0.5, the next Start without a state passes 0.5.
MixerChannel StartDefault(Mixer &mixer, Sound *sound) { return mixer.Start(sound, Mixer::default_channel_state); }
// Takes audio data the script already holds, where StreamWith takes a path and leaves the opening
// to the mixer. MixerAsync binds no counterpart of this pair.
MixerChannel StreamDataWith(Mixer &mixer, AudioData *data, MixerChannelState state) {
	return mixer.StreamData(data, state);
}
// Hands over the static itself, read afresh on this call, so nothing is cached between calls.
MixerChannel StreamDataDefault(Mixer &mixer, AudioData *data) {
	return mixer.StreamData(data, Mixer::default_channel_state);
}
// The channel returned is a plain value; the operations bound with the Channel spelling take it
// back as their first argument after the mixer.
MixerChannel StreamWith(Mixer &mixer, const char *path, MixerChannelState state) { return mixer.Stream(path, state); }
MixerChannel StreamDefault(Mixer &mixer, const char *path) { return mixer.Stream(path, Mixer::default_channel_state); }

using Channel = Spell<1, "vx::audio::MixerChannel">;

using MixerClass = Class<Mixer,
                         Method<"Open", &Mixer::Open>,
                         Method<"Close", &Mixer::Close>,
                         Method<"SetMasterVolume", &Mixer::SetMasterVolume, Defaults<1.0f>>,
                         Method<"GetMasterVolume", &Mixer::GetMasterVolume>,
                         Overloads<"Start", Form<&StartWith>, Form<&StartDefault>>,
                         Overloads<"StreamData", Form<&StreamDataWith>, Form<&StreamDataDefault>>,
                         Overloads<"Stream", Form<&StreamWith>, Form<&StreamDefault>>,
                         Method<"GetPlayState", &Mixer::GetPlayState, Channel>,
                         Method<"GetChannelState", &Mixer::GetChannelState, Channel>,
                         Method<"SetChannelState", &Mixer::SetChannelState, Channel>,
                         Method<"GetChannelPosition", &Mixer::GetChannelPosition, Channel>,
                         Method<"Stop", &Mixer::Stop, Channel>,
                         Method<"Pause", &Mixer::Pause, Channel>,
                         Method<"Resume", &Mixer::Resume, Channel>,
                         Method<"StopAll", &Mixer::StopAll>,
                         Method<"SetStreamLoopPoint", &Mixer::SetStreamLoopPoint, Channel>,
                         Method<"SeekStream", &Mixer::SeekStream, Channel>,
                         Method<"SetChannelStreamDataTransform", &Mixer::SetChannelStreamDataTransform, Channel>,
                         Method<"GetListener", &Mixer::GetListener>,
                         Method<"SetListener", &Mixer::SetListener>,
                         Method<"LoadSound", &Mixer::LoadSound>,
                         Method<"FreeSound", &Mixer::FreeSound>,
                         StaticValue<"default_channel_state", &Mixer::default_channel_state, Writable>,
                         StaticValue<"repeat_channel_state", &Mixer::repeat_channel_state, Writable>,
                         Constant<"default_priority", Mixer::default_priority>,
                         Constant<"ChannelError", Mixer::ChannelError>>;

} // namespace

// MixerClass lives in the unnamed namespace, so other files reach its record through this
// reference. Being bound to a static object, it is set before dynamic initialization runs, which
// lets mixer_part.cpp take its address in a static array whatever the order of the files.
ClassRecord &mixer_class = MixerClass::record;

} // namespace vx::binding
