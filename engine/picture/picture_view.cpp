#include "engine/picture/picture_view.h"

namespace vx {

bool IPictureImpl::AllocAs(uint32_t width, uint32_t height, Picture::Format format) {
	return writable && picture->AllocAs(width, height, format);
}

} // namespace vx
