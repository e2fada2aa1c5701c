#include "engine/picture/picture_io.h"

#include <atomic>

namespace vx {
namespace {
std::atomic<PictureIO *> process_picture_io{nullptr};
}

PictureIO::PictureIO() {
	PictureIO *none = nullptr;
	process_picture_io.compare_exchange_strong(none, this);
}

PictureIO *GetPictureIO() { return process_picture_io.load(); }

} // namespace vx
