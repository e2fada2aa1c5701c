// The Lua class PictureIO: the codec registry that loads and saves picture files.
#include "binding/picture/picture_types.h"
#include "binding/runtime/class_declaration.h"

namespace vx::binding {
namespace {

// Every codec is tried in turn.
bool Load(PictureIO &io, Picture &picture, const char *path) { return io.Load(picture, path); }

using PictureIOClass = Class<PictureIO,
                             Constructor<>,
                             Method<"Load", &Load>,
                             Method<"Save", &PictureIO::Save, Defaults<static_cast<const char *>(nullptr)>>,
                             Method<"GetSupportedExt", &PictureIO::GetSupportedExt>>;

} // namespace

ClassRecord &picture_io_class = PictureIOClass::record;

} // namespace vx::binding
