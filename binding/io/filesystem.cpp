// The Lua class Filesystem: whole-file and path operations of a virtual filesystem, either the
// process's own (not owned by Lua) or one a script made for itself. A nil path is no text, which
// no driver opens.
#include "binding/io/blob_results.h"
#include "binding/io/io_types.h"
#include "binding/runtime/class_declaration.h"
#include "binding/runtime/unchecked_text.h"
#include "engine/foundation/binary_blob.h"

namespace vx::binding {
namespace {

using F = io::Filesystem;

string Text(const char *path) { return path ? string(path) : string(); }

template <auto Op> auto OnPath(F &fs, const char *path) { return (fs.*Op)(Text(path)); }
template <auto Op> bool OnTwoPaths(F &fs, const char *source, const char *destination) {
	return (fs.*Op)(Text(source), Text(destination));
}
bool IsPrefixMounted(F &fs, const char *path) { return fs.IsPrefixMounted(Text(path)) != nullptr; }
bool StringToFile(F &fs, const char *path, const UncheckedText &text) { return fs.StringToFile(Text(path), text.text); }
bool FileSave(F &fs, const char *path, const BinaryBlob &blob) { return fs.FileSave(Text(path), blob); }

// A new handle owned by its Lua value; deleting it closes the file and releases its driver.
// Opening changes no mount, so the interface names it a const member; the engine's Open is not.
io::Handle *OpenMode(const F &fs, const char *path, int mode) {
	return path ? const_cast<F &>(fs).Open(path, OpenModeOf(mode)) : nullptr;
}
io::Handle *OpenRead(const F &fs, const char *path) { return OpenMode(fs, path, io::ModeRead); }
void Close(F &fs, io::Handle *handle) { fs.Close(handle); }

bool MountPrefixed(F &fs, io::Driver *driver, const char *prefix) { return fs.Mount(driver, prefix); }
bool MountRoot(F &fs, io::Driver *driver) { return fs.Mount(driver); }
// Every mount of the driver; a path stands for the driver of the prefix that claims it.
void UnmountPath(F &fs, const char *path) { fs.Unmount(Text(path)); }
void UnmountDriver(F &fs, io::Driver *driver) {
	if (driver)
		fs.Unmount(driver);
}

// Two results: whether the whole file loaded, and a new blob holding it, read from its start.
Pushed FileLoad(F &fs, const char *path, lua_State *L) {
	ByteArray data;
	const bool loaded = fs.FileLoad(Text(path), data);
	return PushLoadedBlob(L, loaded, data);
}

using Const = Spell<0, "vx::io::Filesystem const *">;
using FilesystemClass =
    Class<F,
          Constructors<Args<>>,
          Overloads<"Open", Form<&OpenMode, Spell<2, "vx::io::Mode">, Owned>, Form<&OpenRead, Owned>>,
          Method<"Close", &Close, Const>,
          Method<"MkDir", &OnPath<&F::MkDir>, Const>,
          Method<"Exists", &OnPath<&F::Exists>, Const>,
          Method<"Delete", &OnPath<&F::Delete>, Const>,
          Method<"FileSize", &OnPath<&F::FileSize>, Const>,
          Method<"FileCopy", &OnTwoPaths<&F::FileCopy>, Const>,
          Method<"FileMove", &OnTwoPaths<&F::FileMove>, Const>,
          Method<"FileLoad", &FileLoad>,
          Method<"FileSave", &FileSave>,
          Method<"FileToString", &OnPath<&F::FileToString>, Const>,
          Method<"StringToFile", &StringToFile, Const>,
          Method<"IsPrefixMounted", &IsPrefixMounted, Const>,
          Overloads<"Mount", Form<&MountPrefixed>, Form<&MountRoot>>,
          Overloads<"Unmount", Form<&UnmountPath, Otherwise>, Form<&UnmountDriver, When<ConvertsOrNil<io::Driver>(2)>>>,
          Method<"UnmountAll", &F::UnmountAll>,
          Method<"MapToAbsolute", &OnPath<&F::MapToAbsolute>, Const>,
          Method<"MapToRelative", &OnPath<&F::MapToRelative>, Const>,
          Method<"StripPrefix", &OnPath<&F::StripPrefix>, Const>>;

} // namespace

ClassRecord &filesystem_class = FilesystemClass::record;

} // namespace vx::binding
