// The io area's classes and functions in the "vx" namespace table.
#include "binding/io/io_types.h"
#include "binding/module_parts.h"
#include "binding/runtime/class_declaration.h"
#include "binding/runtime/table_conversion.h"
#include "binding/runtime/unchecked_text.h"
#include "engine/io/core_resources.h"
#include "engine/io/executable_path.h"
#include "engine/io/path.h"

namespace vx::binding {

namespace {

// The process's filesystem belongs to the engine: Lua never deletes it.
io::Filesystem *ProcessFilesystem() { return GetFilesystem(); }
// Acts on the one filesystem that GetFilesystem returns, not on a filesystem a script made for
// itself, which has its own UnmountAll method.
void UnmountAllFileDrivers() {
	// The pointer may be null; the call then does nothing and raises no error in the script.
	if (io::Filesystem *filesystem = GetFilesystem())
		filesystem->UnmountAll();
}
// Mounts on the process's filesystem; a refused mount is silent here, as the engine logs its own.
void MountPrefixed(io::Driver *driver, const char *prefix) {
	// Filesystem's own Mount method in Lua hands back a bool, whereas this function is void, so a
	// script that must know whether the mount took hold has to call Mount on the GetFilesystem
	// object.
	if (io::Filesystem *filesystem = GetFilesystem())
		filesystem->Mount(driver, prefix);
}
// An omitted prefix travels on as a null one, so both forms share the null test on the filesystem.
void MountRoot(io::Driver *driver) { MountPrefixed(driver, nullptr); }
// Takes a driver only; unmounting by path is left to the Unmount method of the Filesystem class.
void UnmountFileDriver(io::Driver *driver) {
	// Both the filesystem and the driver must be there, so a nil driver is ignored and never
	// reaches Unmount.
	if (io::Filesystem *filesystem = GetFilesystem(); filesystem && driver)
		filesystem->Unmount(driver);
}
// The working directory belongs to the whole process, so a change here also moves the base of
// relative host paths used outside the script. The engine's verdict is returned, not dropped as
// with the mounts above.
bool ChangeWorkingDirectory(const UncheckedText &path) { return io::SetCurrentWorkingDirectory(path.text); }

using PartMembers = NamespaceMembers<
    Function<"vx::MountInternalCoreResources", &vx::MountInternalCoreResources>,
    Function<"vx::BinaryBlobFromByteArray", &vx::BinaryBlobFromByteArray, Spell<0, "vx::ByteArray const &">>,
    Function<"vx::BinaryBlobToByteArray", &vx::BinaryBlobToByteArray>,
    Function<"GetFilesystem", &ProcessFilesystem, Unowned>,
    FunctionOverloads<"MountFileDriver", Form<&MountPrefixed>, Form<&MountRoot>>,
    Function<"UnmountFileDriver", &UnmountFileDriver>,
    Function<"UnmountAllFileDrivers", &UnmountAllFileDrivers>,
    Function<"vx::io::GetCurrentWorkingDirectory", &io::GetCurrentWorkingDirectory>,
    Function<"vx::io::SetCurrentWorkingDirectory", &ChangeWorkingDirectory>,
    Function<"vx::core::GetExecutablePath", &io::GetExecutablePath>,
    Constant<"ModeRead", io::ModeRead>,
    Constant<"ModeWrite", io::ModeWrite>,
    Constant<"SeekStart", io::SeekStart>,
    Constant<"SeekCurrent", io::SeekCurrent>,
    Constant<"SeekEnd", io::SeekEnd>,
    Constant<"IsCaseSensitive", io::Driver::IsCaseSensitive>,
    Constant<"CanRead", io::Driver::CanRead>,
    Constant<"CanWrite", io::Driver::CanWrite>,
    Constant<"CanSeek", io::Driver::CanSeek>,
    Constant<"CanDelete", io::Driver::CanDelete>,
    Constant<"CanMkDir", io::Driver::CanMkDir>>;

// Each entry is the address of the record that the class's own file binds to its reference. A new
// io class therefore needs its extern declaration in io_types.h and an entry here to join this
// namespace.
ClassRecord *const classes[] = {&binary_blob_class,
                                &filesystem_class,
                                &file_driver_class,
                                &file_handle_class,
                                &std_file_driver_class,
                                &memory_file_driver_class,
                                &zip_file_driver_class,
                                &buffer_file_driver_class,
                                &rewriter_class,
                                &dir_entry_class,
                                &dir_entry_vector_class};
// The path helpers keep their own record, also named "vx", and join the area through this list,
// not through PartMembers.
const NamespaceRecord *const parts[] = {&path_functions};

} // namespace

// Designated initializers must follow the order in which the fields are declared, so keep this
// order when adding one. The arrays named here have static storage, so the record can refer to
// them for the whole run.
const NamespaceRecord io_part{.name = "vx",
                              .functions = PartMembers::functions,
                              .constants = PartMembers::constants,
                              .classes = classes,
                              .parts = parts};

} // namespace vx::binding
