// The io area's classes and functions in the "vx" namespace table.
#include "binding/io/io_types.h"
#include "binding/module_parts.h"
#include "binding/runtime/class_declaration.h"
#include "binding/runtime/table_conversion.h"
#include "engine/io/core_resources.h"

namespace vx::binding {

namespace {

using Members = NamespaceMembers<
    Function<"vx::MountInternalCoreResources", &vx::MountInternalCoreResources>,
    Function<"vx::BinaryBlobFromByteArray", &vx::BinaryBlobFromByteArray, Spell<0, "vx::ByteArray const &">>,
    Function<"vx::BinaryBlobToByteArray", &vx::BinaryBlobToByteArray>>;

ClassRecord* const classes[] = {&binary_blob_class};
const NamespaceRecord* const parts[] = {&path_functions};

} // namespace

const NamespaceRecord io_part{.name = "vx", .functions = Members::functions, .classes = classes, .parts = parts};

} // namespace vx::binding
