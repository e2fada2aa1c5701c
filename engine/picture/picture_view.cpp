/*
 * Passes a codec's requests for pixel memory on to the picture, refusing them when the view is
 * read-only.
 */
#include "engine/picture/picture_view.h"

namespace vx {

bool IPictureImpl::AllocAs(uint32_t width, uint32_t height, Picture::Format format) {
	return writable && picture->AllocAs(width, height, format);
}

bool IPictureImpl::AdoptPixels(void *pixels, uint64_t size, uint32_t width, uint32_t height, Picture::Format format) {
	return writable && picture->AdoptBuffer(pixels, size, width, height, format);
}

} // namespace vx
