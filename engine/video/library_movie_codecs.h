#pragma once

// The movie libraries (libwebm's parser, libvpx's decoders, libvorbis) are loaded when the first
// movie opens, not at exec: a script that plays no movie runs without them. libwebm is C++, so its
// parsing and the codecs' entry points live in a shared object of the engine's own
// ("morvane_libraries/morvane_movie_codecs.so" beside the program, out of the plug-in scan), which
// links the three libraries and hands out this table. Only the video area's files include this header.
#include "engine/video/webm_elements.h"

#include <vorbis/codec.h>
#include <vpx/vpx_decoder.h>

#include <cstdint>
#include <vector>

namespace vx {

// libwebm's parser with its state between calls; made and freed by the table.
class WebMParser;

// The libvpx and libvorbis entry points the engine calls, each member named as the function.
#define VX_MOVIE_CODEC_ENTRY_POINTS(X)                                                                                 \
	X(vpx_codec_dec_init_ver)                                                                                          \
	X(vpx_codec_decode)                                                                                                \
	X(vpx_codec_destroy)                                                                                               \
	X(vpx_codec_error)                                                                                                 \
	X(vpx_codec_get_frame)                                                                                             \
	X(vpx_codec_iface_name)                                                                                            \
	X(vorbis_block_clear)                                                                                              \
	X(vorbis_block_init)                                                                                               \
	X(vorbis_comment_clear)                                                                                            \
	X(vorbis_comment_init)                                                                                             \
	X(vorbis_dsp_clear)                                                                                                \
	X(vorbis_info_blocksize)                                                                                           \
	X(vorbis_info_clear)                                                                                               \
	X(vorbis_info_init)                                                                                                \
	X(vorbis_synthesis)                                                                                                \
	X(vorbis_synthesis_blockin)                                                                                        \
	X(vorbis_synthesis_headerin)                                                                                       \
	X(vorbis_synthesis_init)                                                                                           \
	X(vorbis_synthesis_pcmout)                                                                                         \
	X(vorbis_synthesis_read)                                                                                           \
	X(vorbis_synthesis_restart)

struct MovieCodecLibrary {
	WebMParser *(*create_parser)() = nullptr;
	void (*destroy_parser)(WebMParser *parser) = nullptr;
	// Parses the file from its start for its header, info, tracks and cluster places, skipping the
	// clusters' contents. True when the file parsed to its end or was cut short (the clusters that
	// begin before the cut are kept).
	bool (*list_movie)(WebMParser *parser, const WebMSource &source, WebMListing &listing) = nullptr;
	// The frames of one track in the cluster whose header is at the position; false when the
	// cluster could not be parsed to its end (the frames before the fault are kept).
	bool (*parse_cluster)(WebMParser *parser, const WebMSource &source, uint64_t position, uint64_t track_number,
	                      uint64_t cluster_time_ns, uint64_t timecode_scale, std::vector<WebMFrame> &frames) = nullptr;

	// The decoders' interfaces (vp8dx.h, whose inline helpers call into libvpx, stays out).
	vpx_codec_iface_t *(*vpx_codec_vp8_dx)() = nullptr;
	vpx_codec_iface_t *(*vpx_codec_vp9_dx)() = nullptr;

#define VX_MOVIE_CODEC_ENTRY_POINT(name) decltype(&::name) name = nullptr;
	VX_MOVIE_CODEC_ENTRY_POINTS(VX_MOVIE_CODEC_ENTRY_POINT)
#undef VX_MOVIE_CODEC_ENTRY_POINT
};

// The shared object's one exported function, given the size of the engine's table: its table, or
// null when the sizes differ (a shared object of another build). Opened by OpenProgramLibraryTable.
inline constexpr char kMovieCodecTableSymbol[] = "morvane_movie_codecs";
inline constexpr char kMovieCodecLibraryName[] = "morvane_libraries/morvane_movie_codecs.so";

// Loads the movie codecs once; false when they cannot be loaded (logged once). Every movie, picture
// decoder and sound decoder asks this before it uses the table.
bool LoadMovieCodecs();

// The table; only valid after LoadMovieCodecs answered true.
const MovieCodecLibrary &Codecs();

} // namespace vx
