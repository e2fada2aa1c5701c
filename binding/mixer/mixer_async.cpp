// The Lua class MixerAsync: the mixer driven from any thread, each call queued on the mixer's
// worker and answered by a future. The forms without a channel state copy the mixer's default at
// the moment of the call, so a later change of the default does not reach a call already queued.
#include "binding/foundation/future_types.h"
#include "binding/math/math_future_types.h"
#include "binding/mixer/mixer_types.h"
#include "binding/runtime/class_declaration.h"

namespace vx::binding {

// A worker affinity given as the first byte of a Lua string (a number stands for its text, so 2
// is the byte '2'); nil is refused, since the front needs a worker.
struct AffinityByte {
	task_affinity value;
};
template <> struct TypeName<AffinityByte> : Named<"vx::task_affinity"> {};
template <> struct Param<AffinityByte> : ReaderDefaults {
	using Storage = task_affinity;
	static bool Kind(lua_State *L, int idx, Storage &) { return lua_isstring(L, idx); }
	static void Read(lua_State *L, int idx, Storage &s) { s = task_affinity(lua_tostring(L, idx)[0]); }
	static AffinityByte Get(Storage &s) { return {s}; }
};

namespace {

using audio::Mixer;
using audio::MixerAsync;
using audio::MixerChannel;
using audio::MixerChannelState;
using audio::Sound;

// The mixer is taken by reference: a front without a mixer could do nothing, so nil is refused
// with the argument's type error.
MixerAsync *MakeOnWorker(Mixer &mixer, AffinityByte affinity) { return new MixerAsync(&mixer, affinity.value); }
MixerAsync *MakeOnWorkerOne(Mixer &mixer) { return new MixerAsync(&mixer); }

future<MixerChannel> StartWith(MixerAsync &front, Sound *sound, MixerChannelState state) {
	return front.Start(sound, state);
}
future<MixerChannel> StartDefault(MixerAsync &front, Sound *sound) {
	return front.Start(sound, Mixer::default_channel_state);
}
future<MixerChannel> StreamWith(MixerAsync &front, const char *path, MixerChannelState state) {
	return front.Stream(path, state);
}
future<MixerChannel> StreamDefault(MixerAsync &front, const char *path) {
	return front.Stream(path, Mixer::default_channel_state);
}

using TheMixer = Spell<0, "vx::audio::Mixer *">;
using Channel = Spell<1, "vx::audio::MixerChannel">;

using MixerAsyncClass =
    Class<MixerAsync,
          Constructors<Form<&MakeOnWorker, TheMixer>, Form<&MakeOnWorkerOne, TheMixer>>,
          Method<"GetMixer", &MixerAsync::GetMixer>,
          Method<"Open", &MixerAsync::Open>,
          Method<"Close", &MixerAsync::Close>,
          Method<"GetMasterVolume", &MixerAsync::GetMasterVolume>,
          Method<"SetMasterVolume", &MixerAsync::SetMasterVolume>,
          Overloads<"Start", Form<&StartWith>, Form<&StartDefault>>,
          Overloads<"Stream", Form<&StreamWith>, Form<&StreamDefault>>,
          Method<"SetChannelStreamDataTransform", &MixerAsync::SetChannelStreamDataTransform, Channel>,
          Method<"FlushChannelBuffers", &MixerAsync::FlushChannelBuffers, Channel>,
          Method<"GetPlayState", &MixerAsync::GetPlayState, Channel>,
          Method<"GetChannelState", &MixerAsync::GetChannelState, Channel>,
          Method<"SetChannelState", &MixerAsync::SetChannelState, Channel>,
          Method<"GetChannelPosition", &MixerAsync::GetChannelPosition, Channel>,
          Method<"Stop", &MixerAsync::Stop, Channel>,
          Method<"Pause", &MixerAsync::Pause, Channel>,
          Method<"Resume", &MixerAsync::Resume, Channel>,
          Method<"StopAll", &MixerAsync::StopAll>,
          Method<"SeekStream", &MixerAsync::SeekStream, Channel>,
          Method<"SetStreamLoopPoint", &MixerAsync::SetStreamLoopPoint, Channel>,
          Method<"GetListener", &MixerAsync::GetListener>,
          Method<"SetListener", &MixerAsync::SetListener>,
          Method<"LoadSound", &MixerAsync::LoadSound>,
          Method<"FreeSound", &MixerAsync::FreeSound>>;

} // namespace

ClassRecord &mixer_async_class = MixerAsyncClass::record;

} // namespace vx::binding
