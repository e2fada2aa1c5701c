// The Lua class FileDriver: the common face of every file driver. Drivers are shared objects: a
// Lua value holds one reference, and every mount holds its own, so a mounted driver outlives it.
#include "binding/io/io_types.h"
#include "binding/runtime/class_declaration.h"

namespace vx::binding {
namespace {

using D = io::Driver;

string Text(const char* path) { return path ? string(path) : string(); }
template <auto Op> auto OnPath(D& driver, const char* path) { return (driver.*Op)(Text(path)); }
// The driver's own mapping; the engine declares it non-const for drivers that cache.
template <auto Op> string MapPath(const D& driver, const char* path) { return (const_cast<D&>(driver).*Op)(Text(path)); }

// The members that only read; those that write, list or take handles are not bound yet.
using FileDriverClass = Class<D,
    Method<"FileExists", &OnPath<&D::FileExists>>,
    Method<"FileHash", &OnPath<&D::FileHash>>,
    Method<"MapToAbsolute", &MapPath<&D::MapToAbsolute>>,
    Method<"MapToRelative", &MapPath<&D::MapToRelative>>,
    Method<"GetCaps", &D::GetCaps>,
    Method<"IsDir", &OnPath<&D::IsDir>>,
    Method<"FileToString", &OnPath<&D::FileToString>>>;

} // namespace

ClassRecord& file_driver_class = FileDriverClass::record;

} // namespace vx::binding
