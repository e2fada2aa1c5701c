// The Lua class ZipFileDriver: the entries of a zip archive, read through a handle of any driver.
// The driver takes the archive handle over: the script's value of the handle is emptied when it is
// passed, so that it can neither delete the handle the driver reads nor reach it once the driver
// has deleted it (on a new archive, or with the driver itself).
#include "binding/io/io_types.h"
#include "binding/runtime/class_declaration.h"
#include "engine/foundation/log.h"

namespace vx::binding {
namespace {

using Z = io::Zip;

// The handle at the Lua argument index, now the engine's; false when the script's value does not
// own it (its owner would delete it too), which gives no archive.
template <int Index> bool Take(lua_State *L, io::Handle *archive) {
	if (!archive || SurrenderObject(L, Index))
		return true;
	error("An archive handle that the script does not own cannot be handed to a zip driver");
	return false;
}

template <int Index> Z *NewWith(io::Handle *archive, const char *password, lua_State *L) {
	return new Z(Take<Index>(L, archive) ? archive : nullptr, password);
}
Z *NewZip(io::Handle *archive, lua_State *L) { return NewWith<1>(archive, nullptr, L); }

// Refused without a change when the handle cannot be taken.
bool SetArchiveWith(Z &driver, io::Handle *archive, const char *password, lua_State *L) {
	return Take<2>(L, archive) && driver.SetArchive(archive, password);
}
bool SetArchive(Z &driver, io::Handle *archive, lua_State *L) { return SetArchiveWith(driver, archive, nullptr, L); }

using ZipFileDriverClass = Class<Z,
                                 Constructors<Form<&NewWith<1>>, Form<&NewZip>>,
                                 Overloads<"SetArchive", Form<&SetArchiveWith>, Form<&SetArchive>>>;

} // namespace

ClassRecord &zip_file_driver_class = ZipFileDriverClass::record;

} // namespace vx::binding
