#include "engine/picture/picture.h"

#include "engine/picture/agg_renderer_interface.h"

#include <cstdlib>
#include <cstring>
#include <limits>

namespace vx {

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
	return buffer || !size;
}

Picture::Picture() : renderer(new NullAGGRenderer) {}

Picture::Picture(unsigned width_, unsigned height_, Format format_, const void *pixels) : Picture() {
	if (AllocAs(width_, height_, format_) && pixels && buffer_size)
		std::memcpy(data, pixels, buffer_size);
}

Picture::Picture(const Picture &other) : shared_object(), renderer(new NullAGGRenderer) { *this = other; }

Picture &Picture::operator=(const Picture &other) {
	if (this == &other || !AllocAs(other))
		return *this;
	if (buffer_size)
		std::memcpy(data, other.data, buffer_size);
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
	Free();
	uint8_t *buffer;
	uint32_t size;
	if (!AllocateBuffer(width_, height_, format_, buffer, size))
		return false;
	width = uint16_t(width_);
	height = uint16_t(height_);
	format = int8_t(format_);
	AttachBuffer(buffer, size);
	ReplaceRenderer(MakeAGGRenderer(format_, rows));
	return true;
}

void Picture::Free() {
	std::free(data);
	width = height = 0;
	format = InvalidFormat;
	AttachBuffer(nullptr, 0);
	ReplaceRenderer(new NullAGGRenderer);
}

void Picture::ReplaceRenderer(IAGGRenderer *next) {
	delete renderer;
	renderer = next;
}

void Picture::AttachBuffer(uint8_t *buffer, uint32_t size) {
	data = buffer;
	buffer_size = size;
	if (buffer)
		rows.attach(buffer, width, height, int(GetStride()));
	else
		rows.attach(nullptr, 0, 0, 0);
}

void Picture::ClearClipping() { renderer->ClearClipping(); }
bool Picture::SetClipping(int sx, int sy, int ex, int ey) { return renderer->SetClipping(sx, sy, ex, ey); }
void Picture::ClearRGBA(float r, float g, float b, float a) { renderer->Clear(r, g, b, a); }
Vector4 Picture::GetPixelRGBA(int x, int y) const { return renderer->GetPixel(x, y); }
void Picture::PutPixelRGBA(int x, int y, float r, float g, float b, float a) { renderer->PutPixel(x, y, r, g, b, a); }
void Picture::BlendPixelRGBA(int x, int y, float r, float g, float b, float a) { renderer->BlendPixel(x, y, r, g, b, a); }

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
void Picture::AddRoundedRect(float x1, float y1, float x2, float y2, float r) { renderer->AddRoundedRect(x1, y1, x2, y2, r); }
void Picture::DrawPath() { renderer->DrawPath(); }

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

void Picture::DrawGlyph(FontEngine &font, unsigned code_point, float x, float y) { renderer->DrawGlyph(font, code_point, x, y); }
void Picture::DrawText(FontEngine &font, const char *text, float x, float y) { renderer->DrawText(font, text, x, y); }

void Picture::Flip(bool horizontal, bool vertical) { renderer->Flip(horizontal, vertical); }

} // namespace vx
