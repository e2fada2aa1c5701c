// The Lua class MixerChannelState: a copy of one mixer channel's settings, owned by its box. The
// constructor takes either a volume form or a position form, told apart by what follows the
// priority.
#include "binding/mixer/mixer_types.h"
#include "binding/runtime/class_declaration.h"
#include "binding/runtime/value_conversion.h"
#include "binding/runtime/wrapper.h"

namespace vx::binding {
namespace {

using audio::MixerChannelState;
using audio::MixerLoopMode;
using audio::MixerPriority;
using S = MixerChannelState;
// Taken whole and kept in 8 bits by the state's constructor: 300 gives 44.
using PriorityArg = unsigned;
using V = Vector3Arg; // taken by value: its text already reads as a reference

using Priority = Spell<0, "vx::audio::MixerPriority">;
using LoopModeAfterVolume = Spell<2, "vx::audio::MixerLoopMode">;
using LoopModeAfterVectors = Spell<4, "vx::audio::MixerLoopMode">;
using Vectors = When<TableOrExactly<Vector3>(2), TableOrExactly<Vector3>(3)>;
using Numbers = When<IsNumber(2), IsNumber(3)>;

// An attribute written through a setter of its own: Set(state, value) with the value's parameter
// type telling what the attribute takes.
template <FixedString Name, auto Pointer, auto Set, FixedString ValueText> struct AttributeSetBy {
	template <class T> struct For : declaration::Contribution {
		static constexpr auto qualified = Join<"vx::audio::MixerChannelState::", Name>();
		static constexpr auto symbol = Join<"MixerChannelState_", Name>();
		static constexpr Member<decltype(Pointer)> member{
		    stored<qualified>, stored<symbol>, Pointer, "vx::audio::MixerChannelState *", stored<ValueText>};
		static constexpr auto setter =
		    Fn{stored<qualified>, stored<symbol>, Set, "vx::audio::MixerChannelState *", stored<ValueText>}.with_suffix(
		        "_set");
		static int Setter(lua_State *L) { return Wrap<setter>(L); }
		static constexpr std::array<AttributeEntry, 1> attributes{
		    AttributeEntry{stored<Name>, &Getter<member>, &Setter}};
	};
};

// A priority or a loop mode is any number that is not negative, kept in its low 8 bits.
void SetPriority(S &state, unsigned priority) { state.priority = MixerPriority(priority); }
MixerLoopMode LoopMode(unsigned mode) { return MixerLoopMode(uint8_t(mode)); }
void SetLoopMode(S &state, unsigned mode) { state.loop_mode = LoopMode(mode); }
// The constructors take the loop mode as the attribute does: as a number kept in 8 bits.
using LoopModeArg = unsigned;
template <class... Rest> auto ConstructByVolume(PriorityArg priority, float volume, LoopModeArg mode, Rest... rest) {
	return Construct<S, PriorityArg, float, MixerLoopMode, Rest...>(priority, volume, LoopMode(mode), rest...);
}
template <class... Rest>
auto ConstructByPosition(PriorityArg priority, V position, V velocity, float volume, LoopModeArg mode, Rest... rest) {
	return Construct<S, PriorityArg, V, V, float, MixerLoopMode, Rest...>(
	    priority, position, velocity, volume, LoopMode(mode), rest...);
}
// A vector reads as a view into the state and takes a Vector3 or a table of three numbers.
template <Vector3 S::*Field> void SetVector(S &state, const Vector3ArgOf<"vx::Vector3 *"> &value) {
	state.*Field = value;
}

using MixerChannelStateClass =
    Class<S,
          Constructors<Args<>,
                       Form<&ConstructByVolume<float, float>, Priority, LoopModeAfterVolume, Otherwise>,
                       Form<&ConstructByVolume<float>, Priority, LoopModeAfterVolume, Numbers>,
                       Form<&ConstructByVolume<>, Priority, LoopModeAfterVolume, Otherwise>,
                       Form<&Construct<S, PriorityArg, float>, Priority, When<IsNumber(2)>>,
                       Form<&Construct<S, PriorityArg>, Priority>,
                       Form<&ConstructByPosition<float>, Priority, LoopModeAfterVectors>,
                       Form<&ConstructByPosition<>, Priority, LoopModeAfterVectors, Vectors>,
                       Form<&Construct<S, PriorityArg, V, V, float>, Priority, Otherwise>,
                       Form<&Construct<S, PriorityArg, V, V>, Priority, Vectors>,
                       Form<&Construct<S, PriorityArg, V>, Priority, Otherwise>>,
          AttributeSetBy<"priority", &S::priority, &SetPriority, "vx::audio::MixerPriority">,
          AttributeSetBy<"loop_mode", &S::loop_mode, &SetLoopMode, "vx::audio::MixerLoopMode">,
          Attribute<"volume", &S::volume>,
          Attribute<"pitch", &S::pitch>,
          Attribute<"panning", &S::panning>,
          AttributeSetBy<"position", &S::position, &SetVector<&S::position>, "vx::Vector3 *">,
          AttributeSetBy<"velocity", &S::velocity, &SetVector<&S::velocity>, "vx::Vector3 *">>;

} // namespace

ClassRecord &mixer_channel_state_class = MixerChannelStateClass::record;

} // namespace vx::binding
