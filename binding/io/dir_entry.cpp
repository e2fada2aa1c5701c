// The Lua classes DirEntry, one entry of a directory listing (each a copy owned by its Lua value),
// and DirEntryVector, an empty listing that scripts can only make.
#include "binding/io/io_types.h"
#include "binding/runtime/class_declaration.h"

namespace vx::binding {
namespace {

using E = io::DirEntry;

using DirEntryClass = Class<E,
                            Method<"GetType", &E::GetType>,
                            Method<"GetName", &E::GetName>,
                            Constant<"Invalid", E::Invalid>,
                            Constant<"File", E::File>,
                            Constant<"Directory", E::Directory>,
                            Constant<"All", E::All>>;

using DirEntryVectorClass = Class<vector<E>, Constructors<Args<>>>;

} // namespace

ClassRecord &dir_entry_class = DirEntryClass::record;
ClassRecord &dir_entry_vector_class = DirEntryVectorClass::record;

} // namespace vx::binding
