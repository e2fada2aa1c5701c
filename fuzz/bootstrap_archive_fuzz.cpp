// Takes the input as the archive a program starts from ("game.dat" in the working directory):
// bootstraps from it, then reads the files a start reads through the mounts it made. Runs in a
// folder of its own under the system's temporary directory.
#include "engine/foundation/array.h"
#include "engine/foundation/string.h"
#include "engine/foundation/vector.h"
#include "engine/io/filesystem.h"
#include "host/app.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

bool EnterOwnFolder() {
	const char *base = std::getenv("TMPDIR");
	std::string pattern = std::string(base && *base ? base : "/tmp") + "/morvane-bootstrap-XXXXXX";
	return mkdtemp(pattern.data()) && chdir(pattern.c_str()) == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	static const bool ready = EnterOwnFolder();
	if (!ready)
		std::abort();
	FILE *archive = std::fopen("game.dat", "wb");
	if (!archive)
		std::abort();
	if (size)
		std::fwrite(data, 1, size, archive);
	std::fclose(archive);

	vx::io::Filesystem filesystem;
	vx::SetFilesystem(&filesystem);
	vx::vector<vx::string> arguments;
	if (vx::app::Bootstrap(arguments) == vx::app::BootstrapFromArchive)
		for (const vx::string &argument : arguments) {
			vx::ByteArray bytes;
			filesystem.FileLoad(argument, bytes);
		}
	vx::ByteArray boot;
	filesystem.FileLoad(vx::string("@app:boot.json"), boot);
	vx::SetFilesystem(nullptr);
	return 0;
}
