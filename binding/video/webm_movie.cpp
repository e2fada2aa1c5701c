// The Lua class WebMMovie: a movie file with its pictures and sound, owned by its box. Collecting
// the box destroys the movie, which closes it: its video and sound data, wherever they are still
// held (a mixer channel, a queued frame request), read nothing from then on.
#include "binding/runtime/class_declaration.h"
#include "binding/video/video_types.h"

namespace vx::binding {
namespace {

using WebMMovieClass = Class<WebMMovie,
                             Constructors<Args<>>,
                             Method<"Open", &WebMMovie::Open, Defaults<0u>, Spell<2, "uint">>,
                             Method<"Close", &WebMMovie::Close>,
                             Method<"Seek", &WebMMovie::Seek, Defaults<0>>,
                             Method<"IsEOF", &WebMMovie::IsEOF>,
                             Method<"GetDuration", &WebMMovie::GetDuration>,
                             Method<"GetVideoData", &WebMMovie::GetVideoData>,
                             Method<"GetAudioData", &WebMMovie::GetAudioData>>;

} // namespace

ClassRecord &webm_movie_class = WebMMovieClass::record;

} // namespace vx::binding
