#include "engine/picture/picture_io.h"

#include "engine/foundation/first_instance.h"

namespace vx {

PictureIO::PictureIO() { first_instance<PictureIO>::Claim(this); }

PictureIO *GetPictureIO() { return first_instance<PictureIO>::Get(); }

} // namespace vx
