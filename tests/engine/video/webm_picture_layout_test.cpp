// Pictures of a layout other than 8-bit 4:2:0 (here VP9 profile 1, 4:4:4) are not copied: GetFrame
// answers false, with one error line for the data however many pictures it refuses.

#include "engine/io/memory_driver.h"
#include "engine/video/video_frame.h"
#include "engine/video/webm_movie.h"
#include "tests/engine/video/clips/ebml_writer.h"
#include "tests/engine/video/webm_movie_files.h"

#include <gtest/gtest.h>
#include <vpx/vp8cx.h>
#include <vpx/vpx_encoder.h>

#include <string>
#include <vector>

namespace {

using namespace vx::test;

// Three 4:4:4 VP9 pictures of 32 x 32, or none when the encoder refuses.
std::vector<Bytes> EncodeI444Pictures() {
	std::vector<Bytes> out;
	vpx_codec_enc_cfg_t config;
	if (vpx_codec_enc_config_default(vpx_codec_vp9_cx(), &config, 0) != VPX_CODEC_OK)
		return out;
	config.g_w = 32;
	config.g_h = 32;
	// VP9 profile 0 holds only 4:2:0; 8-bit 4:4:4 needs profile 1.
	config.g_profile = 1;
	// One tick is 100 ms, which matches the block times that Webm writes.
	config.g_timebase = {1, 10};
	// Without lag the encoder does not hold pictures back to look ahead.
	config.g_lag_in_frames = 0;
	vpx_codec_ctx_t encoder;
	if (vpx_codec_enc_init(&encoder, vpx_codec_vp9_cx(), &config, 0) != VPX_CODEC_OK)
		return out;
	vpx_image_t image;
	vpx_img_alloc(&image, VPX_IMG_FMT_I444, 32, 32, 1);
	// The fourth pass hands over no image, which flushes the encoder.
	for (int f = 0; f <= 3; ++f) {
		// In 4:4:4 all three planes are full size, so one loop serves them all. The largest value
		// encoded is 40 + 100 + 31 + 6 = 177, which fits a byte.
		for (int p = 0; p < 3; ++p)
			for (int y = 0; y < 32; ++y)
				for (int x = 0; x < 32; ++x)
					image.planes[p][y * image.stride[p] + x] = uint8_t(40 + p * 50 + x + f * 3);
		vpx_codec_encode(&encoder, f < 3 ? &image : nullptr, f, 1, 0, VPX_DL_GOOD_QUALITY);
		vpx_codec_iter_t iterator = nullptr;
		while (const vpx_codec_cx_pkt_t *packet = vpx_codec_get_cx_data(&encoder, &iterator))
			if (packet->kind == VPX_CODEC_CX_FRAME_PKT) {
				// The packet's memory belongs to the encoder and lasts only until the next encode
				// call, so the bytes are copied.
				const uint8_t *bytes = static_cast<const uint8_t *>(packet->data.frame.buf);
				out.emplace_back(bytes, bytes + packet->data.frame.sz);
			}
	}
	vpx_img_free(&image);
	vpx_codec_destroy(&encoder);
	return out;
}

Bytes Webm(const std::vector<Bytes> &pictures) {
	// Each element is filled before Master puts it into its parent, so the file is built from the
	// inside out.
	EbmlWriter header, info, tracks, entry, video, cluster, segment, file;
	header.String(EbmlWriter::DocType, "webm");
	info.Unsigned(EbmlWriter::TimecodeScale, 1000000);
	entry.Unsigned(EbmlWriter::TrackNumber, 1);
	entry.Unsigned(EbmlWriter::TrackType, 1);
	entry.String(EbmlWriter::CodecId, "V_VP9");
	video.Unsigned(EbmlWriter::PixelWidth, 32);
	video.Unsigned(EbmlWriter::PixelHeight, 32);
	entry.Master(EbmlWriter::Video, video);
	tracks.Master(EbmlWriter::TrackEntry, entry);
	cluster.Unsigned(EbmlWriter::Timecode, 0);
	for (size_t i = 0; i < pictures.size(); ++i) {
		// The SimpleBlock header: track number 1 as a one-byte EBML number, a signed 16-bit time
		// relative to the cluster, high byte first, and flags, where 0x80 marks a key frame. Only
		// the low time byte is written, which suffices for three pictures at 0, 100 and 200 ms; a
		// fourth at 300 would wrap to 44.
		Bytes block{0x81, 0, uint8_t(i * 100), uint8_t(i == 0 ? 0x80 : 0)};
		block.insert(block.end(), pictures[i].begin(), pictures[i].end());
		cluster.Binary(EbmlWriter::SimpleBlock, block);
	}
	segment.Master(EbmlWriter::Info, info);
	segment.Master(EbmlWriter::Tracks, tracks);
	segment.Master(EbmlWriter::Cluster, cluster);
	file.Master(EbmlWriter::Ebml, header);
	file.Master(EbmlWriter::Segment, segment);
	return file.GetBytes();
}

class WebMPictureLayout : public WebMMovieFiles {};

TEST_F(WebMPictureLayout, PicturesOtherThanEightBitFourTwoZeroAreRefusedWithOneErrorLine) {
	const std::vector<Bytes> pictures = EncodeI444Pictures();
	ASSERT_EQ(pictures.size(), 3u);
	const Bytes bytes = Webm(pictures);
	vx::shared_ptr<vx::io::Memory> memory = new vx::io::Memory;
	ASSERT_TRUE(filesystem.Mount(memory.get(), "mem/"));
	filesystem.FileSave(vx::string("mem/i444.webm"), bytes.data(), bytes.size());

	vx::WebMMovie movie;
	ASSERT_TRUE(movie.Open("mem/i444.webm"));
	// Drops what the open logged, so that only lines from GetFrame are counted.
	log.Take();
	vx::shared_ptr<vx::VideoFrame> frame = new vx::VideoFrame;
	for (int i = 0; i < 3; ++i) {
		EXPECT_FALSE(movie.GetVideoData()->GetFrame(frame.get())) << i;
		// A refused picture still leaves the frame ready, with no plane data in it.
		EXPECT_TRUE(frame->IsReady());
		EXPECT_EQ(frame->GetPlaneData(1)->GetDataSize(), 0u);
	}
	std::vector<std::string> errors;
	for (const std::string &line : log.Take())
		if (line.rfind("error|", 0) == 0)
			errors.push_back(line);
	EXPECT_EQ(errors.size(), 1u);
	// GetFrame answers false here as well, but now because the pictures are used up: the refused
	// ones were consumed, and IsEOF tells the two cases apart.
	EXPECT_FALSE(movie.GetVideoData()->GetFrame(frame.get()));
	EXPECT_TRUE(movie.IsEOF());
}

} // namespace
