/*
 * Gives scripts a blob even after a failed load, so they must test the flag, not nil.
 */
#include "binding/io/blob_results.h"

#include "binding/io/io_types.h"
#include "engine/foundation/binary_blob.h"

namespace vx::binding {

Pushed PushLoadedBlob(lua_State *L, bool loaded, const ByteArray &data) {
	auto *blob = new BinaryBlob;
	// A refused write counts as a failed load.
	if (loaded && !blob->Write(data.data(), data.count())) {
		blob->Free();
		loaded = false;
	}
	blob->SetCursor(0);
	lua_pushboolean(L, loaded);
	PushObject(L, blob, Ownership::Owned);
	return {2};
}

} // namespace vx::binding
