#pragma once

// A square colour and depth target of a test's own on the GL back end, read back as a picture,
// and the four-quadrant texture the 2D pixel tests draw.

#include "engine/picture/picture.h"
#include "engine/renderer/renderer.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace vx::render::test {

using Rgba = std::array<int, 4>;

// Four solid quadrants of a side x side texture, GL rows (y up).
inline Rgba QuadrantTexel(int x, int y, int side) {
	const bool right = x >= side / 2, top = y >= side / 2;
	if (top)
		return right ? Rgba{255, 255, 0, 255} : Rgba{0, 255, 0, 255};
	return right ? Rgba{0, 0, 255, 255} : Rgba{255, 0, 0, 255};
}

inline std::vector<uint8_t> QuadrantPixels(int side) {
	std::vector<uint8_t> pixels;
	for (int y = 0; y < side; ++y)
		for (int x = 0; x < side; ++x)
			for (int c : QuadrantTexel(x, y, side))
				pixels.push_back(uint8_t(c));
	return pixels;
}

// Window pixel (x, y), y up: a capture holds the texture's rows bottom first.
inline Rgba PixelAt(const Picture &picture, int x, int y) {
	const uint8_t *p = picture.GetPixelAddress(x, y);
	return {p[0], p[1], p[2], p[3]};
}

inline Rgba Grey(int v) { return {v, v, v, 255}; }

// Each of the first channels within tolerance of the expected value.
inline void ExpectPixelNear(const Rgba &got, const Rgba &expected, int tolerance, const std::string &context,
                            int channels = 4) {
	for (int c = 0; c < channels; ++c)
		EXPECT_LE(std::abs(got[c] - expected[c]), tolerance)
		    << context << ", channel " << c << ": " << got[c] << " for " << expected[c];
}

// No log line tells of a program that failed to compile or link.
inline void ExpectNoShaderErrors(const std::vector<std::string> &log_lines) {
	for (const std::string &line : log_lines) {
		EXPECT_EQ(line.find("compilation error"), std::string::npos) << line;
		EXPECT_EQ(line.find("link error"), std::string::npos) << line;
	}
}

struct PixelTarget {
	// Made on the renderer; check with IsMade.
	PixelTarget(gpu::Renderer &renderer, int side) : renderer(renderer), side(side) {
		const auto usage = gpu::Texture::Usage(gpu::Texture::IsRenderTarget | gpu::Texture::IsShaderResource);
		color = renderer.NewTexture("color");
		depth = renderer.NewTexture("depth");
		made = renderer.CreateTexture(color.get(), nullptr, 0, side, side, gpu::Texture::RGBA8, gpu::Texture::NoAA,
		                              usage, false) &&
		       renderer.CreateTexture(depth.get(), nullptr, 0, side, side, gpu::Texture::Depth, gpu::Texture::NoAA,
		                              usage, false);
		target = renderer.NewRenderTarget();
		made = made && renderer.CreateRenderTarget(target.get());
		renderer.SetRenderTargetColorTexture(target.get(), color.get());
		renderer.SetRenderTargetDepthTexture(target.get(), depth.get());
	}
	~PixelTarget() { renderer.SetRenderTarget(nullptr); }

	// Binds the target with a viewport over it and the default states, cleared to opaque black.
	void Begin() {
		renderer.SetRenderTarget(target.get());
		EXPECT_TRUE(renderer.CheckRenderTarget());
		renderer.SetViewport(fRect(0, 0, float(side), float(side)));
		renderer.SetDefaultStates();
		renderer.Clear(Color(0, 0, 0, 1), 1, gpu::Renderer::ClearAll);
	}
	// Binds the window again and reads the colour texture back.
	Picture End() {
		EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
		renderer.SetRenderTarget(nullptr);
		Picture picture;
		EXPECT_TRUE(renderer.CaptureTexture(color.get(), picture));
		return picture;
	}

	gpu::Renderer &renderer;
	int side;
	bool made = false;
	shared_ptr<gpu::Texture> color, depth;
	shared_ptr<gpu::RenderTarget> target;
};

} // namespace vx::render::test
