#pragma once

#include "engine/foundation/shared_object.h"
#include "engine/math/matrix3.h"
#include "engine/math/rect.h"
#include "engine/math/vector2.h"
#include "engine/math/vector4.h"

#include <cstdint>

namespace vx {

class FontEngine;
class IAGGRenderer;

// The engine's raster image: one packed block of pixels in one of the formats below and the
// renderer that reads, writes and draws them. Pixel work forwards to the renderer, which an
// empty picture answers with a renderer that does nothing.
class Picture : public shared_object {
public:
	// Channels are named in memory order, first byte first.
	enum Format : int32_t {
		Gray8,
		Gray16,
		GrayF,
		RGB555,
		RGB565,
		RGB8,
		BGR8,
		RGBA8,
		BGRA8,
		ARGB8,
		ABGR8,
		RGB16,
		BGR16,
		RGBA16,
		BGRA16,
		ARGB16,
		ABGR16,
		RGBF,
		BGRF,
		RGBAF,
		BGRAF,
		ARGBF,
		ABGRF,
		InvalidFormat
	};

	enum BrushMode : int32_t { BrushNone, BrushSolid };
	enum PenMode : int32_t { PenNone, PenSolid };
	enum PenCap : int32_t { ButtCap, SquareCap, RoundCap };
	enum LineJoin : int32_t { MiterJoin, MiterJoinRevert, RoundJoin, BevelJoin, MiterJoinRound };
	enum InnerJoin : int32_t { InnerBevel, InnerMiter, InnerJag, InnerRound };
	// Image filters of the resampling blits; values outside the enumeration sample as Bilinear.
	enum Filter : int32_t {
		Nearest,
		Bilinear,
		Hanning,
		Hamming,
		Hermite,
		Quadric,
		Bicubic,
		Kaiser,
		Catrom,
		Mitchell,
		Spline16,
		Spline36,
		Gaussian,
		Bessel,
		Sinc36,
		Sinc64,
		Sinc256,
		Lanczos36,
		Lanczos64,
		Lanczos256,
		Blackman36,
		Blackman64,
		Blackman256
	};

	static constexpr bool IsValidFormat(Format format) { return format >= Gray8 && format < InvalidFormat; }
	// Bytes of one pixel of the format; 0 for InvalidFormat and values outside the enumeration.
	static constexpr unsigned GetBytesPerPixel(Format format) {
		constexpr unsigned kBytes[] = {1, 2, 4, 2, 2, 3, 3, 4, 4, 4, 4, 6, 6, 8, 8, 8, 8, 12, 12, 16, 16, 16, 16};
		return IsValidFormat(format) ? kBytes[format] : 0;
	}

	Picture();
	// Allocates as AllocAs does; when that succeeds and pixels is not null, copies the buffer's
	// size in bytes from pixels. A failure leaves the picture empty.
	Picture(unsigned width, unsigned height, Format format, const void *pixels = nullptr);
	Picture(const Picture &other);
	Picture &operator=(const Picture &other);
	~Picture() override;

	// Gives the picture these dimensions and this format (the buffer's content is then undefined).
	// The same values as now keep everything. Refused (false, picture empty): a format outside the
	// enumeration, a side above 65535, a byte size above 32 bits, an allocation that fails.
	bool AllocAs(unsigned width, unsigned height, Format format);
	bool AllocAs(const Picture &other) { return AllocAs(other.GetWidth(), other.GetHeight(), other.GetFormat()); }
	// Takes a buffer from std::malloc holding at least size bytes of pixels for that size and
	// format, rows packed, in place of its own. Refused as AllocAs refuses, and for a buffer too
	// small: the picture is then unchanged and the caller keeps the buffer.
	bool AdoptBuffer(void *buffer, uint64_t size, unsigned width, unsigned height, Format format);
	// Back to the empty state; the drawing state, clip box and path return to their defaults.
	void Free();

	unsigned GetWidth() const { return width; }
	unsigned GetHeight() const { return height; }
	Format GetFormat() const { return Format(format); }
	unsigned GetStride() const { return width * GetBytesPerPixel(GetFormat()); }
	uint8_t *GetData() { return data; }
	const uint8_t *GetData() const { return data; }
	uint32_t GetBufferSize() const { return buffer_size; }
	iRect GetRect() const { return {0, 0, int32_t(width), int32_t(height)}; }
	Vector2 GetCenter() const { return {width * 0.5f, height * 0.5f}; }
	// Unchecked: the caller keeps the pixel inside an allocated picture.
	uint8_t *GetPixelAddress(int x, int y) const {
		return data + (ptrdiff_t(x) + ptrdiff_t(y) * width) * GetBytesPerPixel(GetFormat());
	}

	IAGGRenderer &GetRenderer() { return *renderer; }
	const IAGGRenderer &GetRenderer() const { return *renderer; }

	// Pixel access, within the clip box (inclusive ends); ClearRGBA ignores the clip box.
	void ClearClipping();
	bool SetClipping(int sx, int sy, int ex, int ey);
	void ClearRGBA(float r, float g, float b, float a = 1);
	Vector4 GetPixelRGBA(int x, int y) const;
	void PutPixelRGBA(int x, int y, float r, float g, float b, float a = 1);
	void BlendPixelRGBA(int x, int y, float r, float g, float b, float a = 1);

	// Drawing state, kept by the renderer (an empty picture keeps no colour).
	void SetFillColorRGBA(float r, float g, float b, float a = 1);
	void SetPenColorRGBA(float r, float g, float b, float a = 1);
	void SetFillMode(BrushMode mode);
	void SetPenMode(PenMode mode);
	void SetPenWidth(float width);
	void SetPenCap(PenCap cap);
	void SetLineJoin(LineJoin join);
	void SetInnerJoin(InnerJoin join);

	// The current path, kept by the renderer until drawn (an empty picture keeps none).
	void MoveTo(float x, float y);
	void LineTo(float x, float y);
	void ClosePolygon();
	void AddEllipse(float x, float y, float rx, float ry);
	void AddCircle(float x, float y, float r);
	// Corners in any order; the corner radius is not reduced to fit.
	void AddRoundedRect(float x1, float y1, float x2, float y2, float r);
	// Fills the path (BrushSolid), strokes it over the fill (PenSolid) and empties it. A path with
	// a coordinate that is not a finite number draws nothing.
	void DrawPath();
	// Each shortcut draws a pending path first, then its own shape on its own.
	void DrawLine(float x1, float y1, float x2, float y2);
	void DrawRect(float x1, float y1, float x2, float y2);
	void DrawRoundedRect(float x1, float y1, float x2, float y2, float r);
	void DrawEllipse(float x, float y, float rx, float ry);
	void DrawCircle(float x, float y, float r);

	// Glyph coverage in the fill colour (whatever the fill mode) with the origin on the baseline
	// at (x, y) rounded half away from zero; DrawText moves the pen by advances and kerning and
	// treats no character specially.
	void DrawGlyph(FontEngine &font, unsigned code_point, float x, float y);
	void DrawText(FontEngine &font, const char *text, float x, float y);

	// Rewrites the pixels into another format when the pair has a row converter; false (nothing
	// changed) otherwise. The drawing state survives; clip box and path do not.
	bool Convert(Format target);
	// Mirrors the whole picture in place, ignoring the clip box.
	void Flip(bool horizontal, bool vertical);

	// Resampling blits (the source must have this picture's format): every pixel of the
	// destination rectangle (end column and row excluded) samples the source at the image of its
	// centre; samples outside the source read the fill colour. A picture blitted onto itself is
	// read from a snapshot.
	bool Blit(const Picture &src, const iRect &src_rect, const iVector2 &pos);
	bool Blit(const Picture &src, const iRect &src_rect, const iRect &dst_rect, Filter filter);
	// m maps destination coordinates to source coordinates.
	bool BlitTransform(const Picture &src, const iRect &dst_rect, const Matrix3 &m, Filter filter);
	// Raw bytes of src_rect (both ends included) to pos, clipped to both pictures; overlap-safe.
	bool BlitCopy(const Picture &src, const iRect &src_rect, const iVector2 &pos);

	// Resamples the whole picture to the new size; the format stays. A refused size or a format
	// without a resampling blit leaves the picture as it was.
	bool Resize(unsigned new_width, unsigned new_height, Filter filter);
	// Keeps the rectangle (end column and row excluded); parts outside the old picture are opaque black.
	bool Crop(int sx, int sy, int ex, int ey);
	// Moves each edge by its offset toward +x or +y; uncovered pixels are opaque black.
	bool Reframe(int top, int bottom, int left, int right);

	// Same size and format, and every pixel within the colour distance threshold.
	bool Compare(const Picture &other, float threshold = 0) const;

private:
	// A buffer for a width × height picture of the format (none for 0 bytes); false when the size
	// is refused or the memory cannot be had.
	static bool AllocateBuffer(unsigned width, unsigned height, Format format, uint8_t *&buffer, uint32_t &size);
	void ReplaceRenderer(IAGGRenderer *next);
	// Takes over a buffer of exactly buffer_size bytes laid out for the stored size and format
	// (the renderer is then made or pointed at it by the caller).
	void AttachBuffer(uint8_t *buffer, uint32_t size);
	// Reframe with offsets wide enough for any Crop rectangle.
	bool ReframeBy(int64_t top, int64_t bottom, int64_t left, int64_t right);
	// Exchanges the pixel buffers of two pictures of the same size and format; renderers stay.
	void SwapPixels(Picture &other);
	// Takes the other picture's pixels, size and format, leaving it empty, with the default
	// drawing state; allocates nothing, so that an operation that has made its result cannot fail
	// after dropping the old pixels.
	void TakePixels(Picture &other);

	// Holds the row accessor its pixel format points at: on the heap, it keeps one address for
	// the renderer's whole life.
	IAGGRenderer *renderer;
	uint16_t width = 0;
	uint16_t height = 0;
	int8_t format = InvalidFormat;
	uint32_t buffer_size = 0;
	uint8_t *data = nullptr;
};

// Byte size of a width × height picture of the format, or false when a side exceeds 16 bits, the
// format is not a pixel format or the size does not fit 32 bits.
bool ComputePictureBufferSize(unsigned width, unsigned height, Picture::Format format, uint32_t &size);

} // namespace vx
