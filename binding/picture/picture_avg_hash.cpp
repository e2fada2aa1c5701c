// The Lua class PictureAvgHash: the average hash that tells pictures alike.
#include "binding/picture/picture_types.h"
#include "binding/runtime/class_declaration.h"

namespace vx::binding {
namespace {

using PictureAvgHashClass =
    Class<PictureAvgHash, Constructor<>, Method<"IsEquivalent", &PictureAvgHash::IsEquivalent, Defaults<0>>>;

} // namespace

ClassRecord &picture_avg_hash_class = PictureAvgHashClass::record;

} // namespace vx::binding
