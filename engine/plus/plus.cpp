#include "engine/plus/plus.h"

#include "engine/foundation/first_instance.h"

namespace vx {

Plus::Plus() { first_instance<Plus>::Claim(this); }

Plus *GetPlus() { return first_instance<Plus>::Get(); }

} // namespace vx
