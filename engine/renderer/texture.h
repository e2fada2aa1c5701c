#pragma once

#include "engine/math/rect.h"
#include "engine/renderer/resource.h"

#include <cstdint>

namespace vx::gpu {

class Texture : public Resource {
public:
	enum Format : uint8_t {
		RGBA8 = 0,
		BGRA8 = 1,
		RGBA16 = 2,
		RGBAF = 3,
		Depth = 4,
		DepthF = 5,
		R8 = 6,
		R16 = 7,
		InvalidFormat = 8
	};
	enum AA : uint8_t { NoAA = 0, MSAA2x = 1, MSAA4x = 2, MSAA8x = 3, MSAA16x = 4, AALast = 5 };
	enum Usage : uint8_t { IsRenderTarget = 1, IsShaderResource = 2, UsageDefault = 2 };
	enum Flags : uint8_t { FlagRenderTarget = 1, FlagMipmaps = 2 };

	using Resource::Resource;

	// Not ready from the first step; the back-end texture is freed on the rendering worker.
	void delete_shared() override;

	// The back end's texture name; 0 without one.
	virtual uint32_t GetNativeHandle() const { return 0; }

	uint16_t GetWidth() const { return width; }
	uint16_t GetHeight() const { return height; }
	fRect GetRect() const { return fRect(0, 0, float(width), float(height)); }

	uint16_t width = 0, height = 0;
	// Volume textures only.
	uint16_t depth = 0;
	uint8_t format = InvalidFormat;
	uint8_t aa = NoAA;
	uint8_t flags = 0;
};

// Bytes of one texel; 0 for InvalidFormat and values past it.
uint32_t GetTexelSize(uint32_t format);

} // namespace vx::gpu
