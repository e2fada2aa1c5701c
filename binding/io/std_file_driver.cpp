// The Lua class StdFileDriver: the host's regular files below an optional root. With the sandbox
// flag the driver refuses every path that leads outside the root.
#include "binding/io/io_types.h"
#include "binding/runtime/class_declaration.h"

namespace vx::binding {
namespace {

using C = io::CFile;

void SetRoot(C &driver, const char *root) { driver.SetRootPath(root); }

using StdFileDriverClass = Class<C,
                                 Constructors<Args<const char *, bool>, Args<const char *>, Args<>>,
                                 Overloads<"SetRootPath", Form<&C::SetRootPath>, Form<&SetRoot>>>;

} // namespace

ClassRecord &std_file_driver_class = StdFileDriverClass::record;

} // namespace vx::binding
