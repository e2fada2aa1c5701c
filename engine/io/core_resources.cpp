#include "engine/io/core_resources.h"

#include "engine/foundation/log.h"
#include "engine/foundation/shared_object.h"
#include "engine/io/filesystem.h"
#include "engine/io/memory_driver.h"
#include "engine/io/zip_driver.h"

#include <cstddef>
#include <memory>

// The archive packed from core/ at build time, linked in as read-only data.
extern "C" const unsigned char vx_core_archive_begin[];
extern "C" const unsigned char vx_core_archive_end[];

namespace vx {

bool MountInternalCoreResources() {
	io::Filesystem *filesystem = GetFilesystem();
	if (!filesystem)
		return false;
	if (filesystem->IsPrefixMounted("@core/")) {
		debug("Not mounting internal core resources since '@core/' is already mounted");
		return false;
	}

	// The zip driver reads a memory copy of the image; its archive handle keeps the memory driver
	// alive once the references below go.
	shared_ptr<io::Memory> memory(new io::Memory);
	const size_t size = size_t(vx_core_archive_end - vx_core_archive_begin);
	{
		std::unique_ptr<io::Handle> image(memory->Open("core.zip", io::ModeWrite));
		if (image)
			image->Write(vx_core_archive_begin, size);
	}
	shared_ptr<io::Zip> zip(new io::Zip(memory->Open("core.zip", io::ModeRead)));
	filesystem->Mount(zip, "@core/");
	return true;
}

} // namespace vx
