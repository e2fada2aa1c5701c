// The Lua class AudioData: decoded audio that a codec reads frame by frame.
#include "binding/mixer/mixer_types.h"
#include "binding/runtime/class_declaration.h"
#include "binding/runtime/results.h"
#include "binding/runtime/userdata_box.h"

namespace vx::binding {
namespace {

// The format lives inside the data: its box keeps the data alive, so that a format read from data
// nobody else holds stays valid.
Pushed FormatOf(lua_State *L, const AudioData &data) {
	PushMemberReference(L, const_cast<AudioFormat *>(&data.GetFormat()), TypeOf<AudioFormat>(), 1);
	return Pushed{1};
}

using AudioDataClass = Class<AudioData,
                             Method<"GetFormat", &FormatOf>,
                             Method<"Seek", &AudioData::Seek>,
                             Method<"GetState", &AudioData::GetState>,
                             Method<"GetFrame", Pick<time(BinaryBlob &)>(&AudioData::GetFrame)>,
                             Method<"IsEOF", &AudioData::IsEOF>,
                             Method<"GetDataSize", &AudioData::GetDataSize>,
                             Constant<"Ready", AudioData::Ready>,
                             Constant<"Ended", AudioData::Ended>,
                             Constant<"Disconnected", AudioData::Disconnected>>;

} // namespace

ClassRecord &audio_data_class = AudioDataClass::record;

} // namespace vx::binding
