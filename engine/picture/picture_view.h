#pragma once

#include "engine/picture/picture_codec.h"

namespace vx {

// The codec's view of a picture, forwarding to it. Takes no reference: the picture outlives the
// view. A view over a constant picture (saving) refuses AllocAs.
class IPictureImpl : public IPicture {
public:
	explicit IPictureImpl(Picture &picture) : picture(&picture), writable(true) {}
	explicit IPictureImpl(const Picture &picture) : picture(const_cast<Picture *>(&picture)), writable(false) {}

	bool AllocAs(uint32_t width, uint32_t height, Picture::Format format) override;
	Picture::Format GetFormat() const override { return picture->GetFormat(); }
	uint32_t GetWidth() const override { return picture->GetWidth(); }
	uint32_t GetHeight() const override { return picture->GetHeight(); }
	uint64_t GetStride() const override { return picture->GetStride(); }
	void *GetData() const override { return picture->GetData(); }
	bool AdoptPixels(void *pixels, uint64_t size, uint32_t width, uint32_t height, Picture::Format format) override;

	Picture *picture;

private:
	bool writable;
};

} // namespace vx
