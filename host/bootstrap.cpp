#include "host/app.h"

namespace vx::app {

// The archive is read through the zip driver, which the filesystem does not offer yet: no
// archive is ever found.
int Bootstrap(vector<string> &) { return BootstrapNoArchive; }

} // namespace vx::app
