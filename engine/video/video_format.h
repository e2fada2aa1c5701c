#pragma once

#include <cstdint>

namespace vx {

class VideoFrame;

// How the pictures of a video stream are laid out.
struct VideoFormat {
	enum Encoding : int32_t {
		// Three full-size planes R, G, B.
		RGB32 = 0,
		// A full-size Y plane and two chroma planes U, V of half width and half height, odd sizes
		// rounded up: the last row and column of chroma samples belong to the picture too.
		YV12 = 1,
	};

	Encoding encoding = RGB32;
	uint32_t width = 0;
	uint32_t height = 0;

	// Width and height of a plane in bytes per row and rows; 0 for a plane the encoding lacks.
	uint32_t GetPlaneWidth(uint32_t plane) const;
	uint32_t GetPlaneHeight(uint32_t plane) const;
	uint64_t GetPlaneSize(uint32_t plane) const { return uint64_t(GetPlaneWidth(plane)) * GetPlaneHeight(plane); }

	// Fills the frame's planes with the blank picture of this format: RGB32 black, YV12 a Y of 0
	// and chroma of 127. Only storage and bytes change: each plane's cursor and data size stay, so
	// the blank picture is there for whoever reads the planes by this format's sizes. Another
	// encoding leaves the frame alone.
	void ClearFrame(VideoFrame *frame) const;
};

} // namespace vx
