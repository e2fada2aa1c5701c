/*
 * Owns a malloc'd pixel block together with the renderer made for its format, and keeps the two in
 * step. Operations that change the size or format attach the new buffer first and then install a
 * new renderer; a swap between equal shapes keeps the renderers and re-points their rows.
 * Reframing, and resizing to a new size, build the result in a separate picture and take it over
 * only once it is complete, so a refusal on the way leaves the old pixels in place.
 */
#include "engine/picture/picture.h"

#include "engine/picture/agg_renderer_interface.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <utility>

namespace vx {

// A side of 0 is accepted and gives size 0; on refusal size is left unwritten. The product is
// formed in 64 bits: 65535 × 65535 at one byte is 4294836225 and still fits, at two bytes it does
// not.
bool ComputePictureBufferSize(unsigned width, unsigned height, Picture::Format format, uint32_t &size) {
	constexpr unsigned kMaxSide = std::numeric_limits<uint16_t>::max();
	const unsigned bytes = Picture::GetBytesPerPixel(format);
	if (width > kMaxSide || height > kMaxSide || bytes == 0)
		return false;
	const uint64_t total = uint64_t(width) * height * bytes;
	if (total > std::numeric_limits<uint32_t>::max())
		return false;
	size = uint32_t(total);
	return true;
}

bool Picture::AllocateBuffer(unsigned width_, unsigned height_, Format format_, uint8_t *&buffer, uint32_t &size) {
	buffer = nullptr;
	size = 0;
	if (!ComputePictureBufferSize(width_, height_, format_, size))
		return false;
	if (size)
		buffer = static_cast<uint8_t *>(std::malloc(size));
	// A null buffer is a failure only when bytes were asked for; a picture with a zero side is
	// valid and has none.
	return buffer || !size;
}

Picture::Picture() : renderer(new NullAGGRenderer) {}

Picture::Picture(unsigned width_, unsigned height_, Format format_, const void *pixels) : Picture() {
	if (AllocAs(width_, height_, format_) && pixels && buffer_size)
		std::memcpy(data, pixels, buffer_size);
}

// The renderer must exist before the assignment, because AllocAs deletes it when it installs the
// matching one.
Picture::Picture(const Picture &other) : shared_object(), renderer(new NullAGGRenderer) { *this = other; }

Picture &Picture::operator=(const Picture &other) {
	// Copying an empty picture onto a filled one also leaves here: AllocAs frees the pixels, then
	// refuses InvalidFormat, and the picture ends empty.
	if (this == &other || !AllocAs(other))
		return *this;
	if (buffer_size)
		std::memcpy(data, other.data, buffer_size);
	// Comes after AllocAs, which may have replaced the renderer and with it any state copied
	// earlier.
	renderer->CopyDrawingState(*other.renderer);
	return *this;
}

Picture::~Picture() {
	delete renderer;
	std::free(data);
}

bool Picture::AllocAs(unsigned width_, unsigned height_, Format format_) {
	if (width_ == width && height_ == height && format_ == format)
		return true;
	// The old pixels go before the new block is requested, so the two never take memory together;
	// a caller that must keep them on failure has to allocate elsewhere first, as Resize does.
	Free();
	uint8_t *buffer;
	uint32_t size;
	if (!AllocateBuffer(width_, height_, format_, buffer, size))
		return false;
	width = uint16_t(width_);
	height = uint16_t(height_);
	format = int8_t(format_);
	AttachBuffer(buffer, size);
	ReplaceRenderer(MakeAGGRenderer(GetFormat(), *this));
	return true;
}

bool Picture::AdoptBuffer(void *buffer, uint64_t size, unsigned width_, unsigned height_, Format format_) {
	uint32_t needed;
	// Everything is checked before Free, so a refusal leaves ownership with the caller. A shape of
	// 0 bytes is refused as well, and on success only the needed bytes count as the buffer's size,
	// whatever surplus it has.
	if (!buffer || !ComputePictureBufferSize(width_, height_, format_, needed) || needed == 0 || size < needed)
		return false;
	Free();
	width = uint16_t(width_);
	height = uint16_t(height_);
	format = int8_t(format_);
	AttachBuffer(static_cast<uint8_t *>(buffer), needed);
	ReplaceRenderer(MakeAGGRenderer(GetFormat(), *this));
	return true;
}

void Picture::Free() {
	std::free(data);
	width = height = 0;
	format = InvalidFormat;
	AttachBuffer(nullptr, 0);
	ReplaceRenderer(new NullAGGRenderer);
}

// Takes ownership of next, which must come from new and not be null, as the forwarding methods
// call through it unchecked.
void Picture::ReplaceRenderer(IAGGRenderer *next) {
	delete renderer;
	renderer = next;
}

void Picture::AttachBuffer(uint8_t *buffer, uint32_t size) {
	data = buffer;
	buffer_size = size;
}

void Picture::TakePixels(Picture &other) {
	// Clearing other's pointer first keeps its Free from releasing the buffer being moved; size,
	// sides and format are read now because Free resets them.
	uint8_t *buffer = std::exchange(other.data, nullptr);
	const uint32_t size = other.buffer_size;
	const uint16_t new_width = other.width, new_height = other.height;
	const int8_t new_format = other.format;
	other.Free();
	std::free(data);
	width = new_width;
	height = new_height;
	format = new_format;
	AttachBuffer(buffer, size);
	ReplaceRenderer(MakeAGGRenderer(GetFormat(), *this));
}

// Only the pointers change hands, so sizes and formats must already match. Each renderer's rows
// still point into the buffer it had, hence both are attached again.
void Picture::SwapPixels(Picture &other) {
	std::swap(data, other.data);
	renderer->AttachRows(*this);
	other.renderer->AttachRows(other);
}

void Picture::ClearClipping() { renderer->ClearClipping(); }
bool Picture::SetClipping(int sx, int sy, int ex, int ey) { return renderer->SetClipping(sx, sy, ex, ey); }
void Picture::ClearRGBA(float r, float g, float b, float a) { renderer->Clear(r, g, b, a); }
Vector4 Picture::GetPixelRGBA(int x, int y) const { return renderer->GetPixel(x, y); }
void Picture::PutPixelRGBA(int x, int y, float r, float g, float b, float a) { renderer->PutPixel(x, y, r, g, b, a); }
void Picture::BlendPixelRGBA(int x, int y, float r, float g, float b, float a) {
	renderer->BlendPixel(x, y, r, g, b, a);
}

void Picture::SetFillColorRGBA(float r, float g, float b, float a) { renderer->SetFillColor(r, g, b, a); }
void Picture::SetPenColorRGBA(float r, float g, float b, float a) { renderer->SetPenColor(r, g, b, a); }
void Picture::SetFillMode(BrushMode mode) { renderer->brush_mode = mode; }
void Picture::SetPenMode(PenMode mode) { renderer->pen_mode = mode; }
void Picture::SetPenWidth(float width_) { renderer->pen_width = width_; }
void Picture::SetPenCap(PenCap cap) { renderer->pen_cap = cap; }
void Picture::SetLineJoin(LineJoin join) { renderer->line_join = join; }
void Picture::SetInnerJoin(InnerJoin join) { renderer->inner_join = join; }

void Picture::MoveTo(float x, float y) { renderer->MoveTo(x, y); }
void Picture::LineTo(float x, float y) { renderer->LineTo(x, y); }
void Picture::ClosePolygon() { renderer->ClosePolygon(); }
void Picture::AddEllipse(float x, float y, float rx, float ry) { renderer->AddEllipse(x, y, rx, ry); }
void Picture::AddCircle(float x, float y, float r) { renderer->AddEllipse(x, y, r, r); }
void Picture::AddRoundedRect(float x1, float y1, float x2, float y2, float r) {
	renderer->AddRoundedRect(x1, y1, x2, y2, r);
}
void Picture::DrawPath() { renderer->DrawPath(); }

// The first DrawPath empties the path, so pending sub-paths and the new line are not filled or
// stroked as one.
void Picture::DrawLine(float x1, float y1, float x2, float y2) {
	DrawPath();
	MoveTo(x1, y1);
	LineTo(x2, y2);
	DrawPath();
}

void Picture::DrawRect(float x1, float y1, float x2, float y2) {
	DrawPath();
	MoveTo(x1, y1);
	LineTo(x2, y1);
	LineTo(x2, y2);
	LineTo(x1, y2);
	ClosePolygon();
	DrawPath();
}

void Picture::DrawRoundedRect(float x1, float y1, float x2, float y2, float r) {
	DrawPath();
	AddRoundedRect(x1, y1, x2, y2, r);
	DrawPath();
}

void Picture::DrawEllipse(float x, float y, float rx, float ry) {
	DrawPath();
	AddEllipse(x, y, rx, ry);
	DrawPath();
}

void Picture::DrawCircle(float x, float y, float r) { DrawEllipse(x, y, r, r); }

void Picture::DrawGlyph(FontEngine &font, unsigned code_point, float x, float y) {
	renderer->DrawGlyph(font, code_point, x, y);
}
void Picture::DrawText(FontEngine &font, const char *text, float x, float y) { renderer->DrawText(font, text, x, y); }

void Picture::Flip(bool horizontal, bool vertical) { renderer->Flip(horizontal, vertical); }

namespace {
// Differences and sums of rectangle coordinates, formed in 64 bits so that extreme ints cannot
// overflow; sums beyond the int range are held at its ends, far outside any picture.
float Difference(int32_t a, int32_t b) { return float(int64_t(a) - int64_t(b)); }
int32_t HeldSum(int64_t a, int64_t b) { return int32_t(std::clamp<int64_t>(a + b, INT32_MIN, INT32_MAX)); }
} // namespace

bool Picture::Blit(const Picture &src, const iRect &src_rect, const iVector2 &pos) {
	// For src_rect 10, 20 to 30, 50 and pos 100, 200 the target is 100, 200 to 120, 230 and the
	// translation is -90, -180, so column 100 reads from column 10.
	const iRect dst_rect{pos.x, pos.y, HeldSum(pos.x, int64_t(src_rect.ex) - src_rect.sx),
	                     HeldSum(pos.y, int64_t(src_rect.ey) - src_rect.sy)};
	const Matrix3 m =
	    Matrix3::TranslationMatrix(Vector2(Difference(src_rect.sx, pos.x), Difference(src_rect.sy, pos.y)));
	return BlitTransform(src, dst_rect, m, Nearest);
}

bool Picture::Blit(const Picture &src, const iRect &src_rect, const iRect &dst_rect, Filter filter) {
	// Source units per destination unit, since the matrix runs from destination to source: 50
	// source columns over 100 destination columns give 0.5.
	const Vector2 scale(Difference(src_rect.ex, src_rect.sx) / Difference(dst_rect.ex, dst_rect.sx),
	                    Difference(src_rect.ey, src_rect.sy) / Difference(dst_rect.ey, dst_rect.sy));
	// Applied from right to left. With source columns 10 to 60 and destination columns 100 to 200,
	// x = 150 becomes 50, then 25, then 35.
	const Matrix3 m = Matrix3::TranslationMatrix(Vector2(float(src_rect.sx), float(src_rect.sy))) *
	                  Matrix3::ScaleMatrix(scale) *
	                  Matrix3::TranslationMatrix(Vector2(-float(dst_rect.sx), -float(dst_rect.sy)));
	return BlitTransform(src, dst_rect, m, filter);
}

bool Picture::BlitTransform(const Picture &src, const iRect &dst_rect, const Matrix3 &m, Filter filter) {
	// Pixels written early in the call would otherwise be read again as source.
	if (&src == this && data) {
		const Picture snapshot(src);
		return renderer->BlitTransform(snapshot, dst_rect, m, filter);
	}
	return renderer->BlitTransform(src, dst_rect, m, filter);
}

bool Picture::BlitCopy(const Picture &src, const iRect &src_rect, const iVector2 &pos) {
	return renderer->BlitCopy(src, src_rect, pos);
}

namespace {
bool HasImageFilters(Picture::Format format) {
	return Picture::IsValidFormat(format) && format != Picture::GrayF && format != Picture::RGB555 &&
	       format != Picture::RGB565;
}
} // namespace

bool Picture::Resize(unsigned new_width, unsigned new_height, Filter filter) {
	const float scale_x = float(width) / float(new_width), scale_y = float(height) / float(new_height);
	const iRect area{0, 0, int32_t(new_width), int32_t(new_height)};
	const Matrix3 m = Matrix3::ScaleMatrix(Vector2(scale_x, scale_y));
	uint32_t size;
	// Checked before anything changes, so that a refusal keeps the picture.
	if (!HasImageFilters(GetFormat()) || !ComputePictureBufferSize(new_width, new_height, GetFormat(), size))
		return false;
	if (new_width == width && new_height == height) {
		// The renderer, its fill colour and clip box stay; the picture is redrawn over itself.
		const Picture old(*this);
		return renderer->BlitTransform(old, area, m, filter);
	}
	// A fresh picture with the default drawing state, transparent so that translucent samples
	// composite over something defined.
	Picture resized(new_width, new_height, GetFormat());
	// A picture whose allocation failed is empty and reports InvalidFormat, so comparing formats
	// detects it.
	if (resized.GetFormat() != GetFormat())
		return false;
	resized.ClearRGBA(0, 0, 0, 0);
	if (!resized.renderer->BlitTransform(*this, area, m, filter))
		return false;
	TakePixels(resized);
	return true;
}

bool Picture::Crop(int sx, int sy, int ex, int ey) {
	// Turns the rectangle into edge offsets: on a 100 × 80 picture, 10, 20 to 60, 70 gives left
	// 10, right -40, top 20, bottom -10 and a 50 × 50 result. The subtraction is done in 64 bits
	// because an extreme ex or ey would overflow int.
	return ReframeBy(sy, int64_t(ey) - height, sx, int64_t(ex) - width);
}

bool Picture::Reframe(int top, int bottom, int left, int right) { return ReframeBy(top, bottom, left, right); }

bool Picture::ReframeBy(int64_t top, int64_t bottom, int64_t left, int64_t right) {
	const int64_t new_width = int64_t(width) - left + right, new_height = int64_t(height) - top + bottom;
	constexpr int64_t kMaxSide = UINT16_MAX;
	if (!IsValidFormat(GetFormat()) || new_width < 0 || new_height < 0 || new_width > kMaxSide || new_height > kMaxSide)
		return false;
	// Framed in a fresh picture without a clip box, so that a clip box of this picture (kept
	// when the size stays) cannot blacken what lies outside it.
	Picture framed(unsigned(new_width), unsigned(new_height), GetFormat());
	if (framed.GetFormat() != GetFormat())
		return false;
	framed.ClearRGBA(0, 0, 0, 1);
	// Offsets beyond the picture's sides copy nothing; bounding them keeps the ints exact.
	const auto bounded = [](int64_t v) { return int(std::clamp<int64_t>(v, -(int64_t(1) << 20), int64_t(1) << 20)); };
	// A negative left adds columns, so the old pixels start that far in; a positive left drops
	// columns, so copying starts that far into the old picture. Left -5 gives pos.x 5 and kept.sx
	// 0, left 10 gives 0 and 10. BlitCopy's rectangle includes its ends, hence the - 1 below, and
	// its clipping drops what falls beyond the new right or bottom edge.
	const iVector2 pos{bounded(std::max<int64_t>(-left, 0)), bounded(std::max<int64_t>(-top, 0))};
	const iRect kept{bounded(std::max<int64_t>(left, 0)), bounded(std::max<int64_t>(top, 0)), int(width) - 1,
	                 int(height) - 1};
	if (!framed.BlitCopy(*this, kept, pos))
		return false;
	// The same size keeps the drawing state and clip box.
	if (framed.GetWidth() == width && framed.GetHeight() == height)
		SwapPixels(framed);
	else
		TakePixels(framed);
	return true;
}

bool Picture::Compare(const Picture &other, float threshold) const {
	// Settled first, so the renderers compare only buffers of the same layout.
	if (width != other.width || height != other.height || format != other.format)
		return false;
	return renderer->Compare(*other.renderer, threshold);
}

} // namespace vx
