/*
 * Gathers the WebM parser functions and the libvpx and libvorbis entry points into one constant
 * table, which a single exported function hands out by address.
 */
#include "engine/video/library_movie_codecs.h"

#include <vpx/vp8dx.h>

namespace vx {

// Defined beside the parser.
WebMParser *CreateWebMParser();
void DestroyWebMParser(WebMParser *parser);
bool ListWebMMovie(WebMParser *parser, const WebMSource &source, WebMListing &listing);
bool ParseWebMCluster(WebMParser *parser, const WebMSource &source, uint64_t position, uint64_t track_number,
                      uint64_t cluster_time_ns, uint64_t timecode_scale, std::vector<WebMFrame> &frames);

namespace {

MovieCodecLibrary MakeTable() {
	MovieCodecLibrary table;
	table.create_parser = &CreateWebMParser;
	table.destroy_parser = &DestroyWebMParser;
	table.list_movie = &ListWebMMovie;
	table.parse_cluster = &ParseWebMCluster;
	table.vpx_codec_vp8_dx = &vpx_codec_vp8_dx;
	table.vpx_codec_vp9_dx = &vpx_codec_vp9_dx;
// For vorbis_synthesis this gives table.vorbis_synthesis = &::vorbis_synthesis, so a name added to
// the list is declared and filled together.
#define VX_MOVIE_CODEC_FILL(name) table.name = &::name;
	VX_MOVIE_CODEC_ENTRY_POINTS(VX_MOVIE_CODEC_FILL)
#undef VX_MOVIE_CODEC_FILL
	return table;
}

const MovieCodecLibrary table = MakeTable();

} // namespace

} // namespace vx

// C linkage keeps the name unmangled, as a lookup by kMovieCodecTableSymbol needs.
extern "C" __attribute__((visibility("default"))) const vx::MovieCodecLibrary *
morvane_movie_codecs(uint64_t expected_size) {
	// The table holds 27 function pointers, 216 bytes at 8 each; one more entry makes 224, and a
	// caller still passing 216 gets null.
	return expected_size == sizeof(vx::MovieCodecLibrary) ? &vx::table : nullptr;
}
