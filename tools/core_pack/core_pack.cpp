// Build-time packer of the core resource archive: writes a zip from (entry name, source file)
// pairs. Entries carry a fixed date so that the same inputs always give the same archive.
#include <minizip/zip.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

// Appends the file to out in pieces of up to 64 KiB. An empty file succeeds and adds nothing;
// after a read error out may hold part of the file.
static bool ReadWholeFile(const char *path, std::vector<char> &out) {
	FILE *f = std::fopen(path, "rb");
	if (!f)
		return false;
	char buffer[65536];
	size_t n;
	while ((n = std::fread(buffer, 1, sizeof(buffer), f)) > 0)
		out.insert(out.end(), buffer, buffer + n);
	// fread returns 0 both at the end and on an error. The stream must be asked which before it is
	// closed.
	bool ok = !std::ferror(f);
	std::fclose(f);
	return ok;
}

int main(int argc, char **argv) {
	if (argc < 2) {
		std::fprintf(stderr, "usage: core_pack OUTPUT.zip ENTRY=SOURCE...\n");
		return 2;
	}
	zipFile zip = zipOpen64(argv[1], APPEND_STATUS_CREATE);
	if (!zip) {
		std::fprintf(stderr, "core_pack: cannot create '%s'\n", argv[1]);
		return 1;
	}
	// 2 stands for wrong usage and 1 for a file that failed.
	int status = 0;
	for (int i = 2; i < argc && status == 0; ++i) {
		const char *eq = std::strchr(argv[i], '=');
		if (!eq) {
			std::fprintf(stderr, "core_pack: '%s' is not ENTRY=SOURCE\n", argv[i]);
			status = 2;
			break;
		}
		// Split at the first '=', so a=b=c names entry a and source b=c.
		std::string entry(argv[i], static_cast<size_t>(eq - argv[i]));
		std::vector<char> data;
		if (!ReadWholeFile(eq + 1, data)) {
			std::fprintf(stderr, "core_pack: cannot read '%s'\n", eq + 1);
			status = 1;
			break;
		}
		zip_fileinfo info{};
		info.tmz_date = {0, 0, 0, 1, 0, 2020};
		if (zipOpenNewFileInZip64(zip, entry.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 9, 0) !=
		        ZIP_OK ||
		    zipWriteInFileInZip(zip, data.data(), static_cast<unsigned>(data.size())) != ZIP_OK ||
		    zipCloseFileInZip(zip) != ZIP_OK) {
			std::fprintf(stderr, "core_pack: cannot write entry '%s'\n", entry.c_str());
			status = 1;
		}
	}
	// Closing writes the zip's central directory, so its failure counts too, but it does not
	// replace an earlier status.
	if (zipClose(zip, nullptr) != ZIP_OK && status == 0)
		status = 1;
	// No partial archive is left behind for a later build step to pick up.
	if (status != 0)
		std::remove(argv[1]);
	return status;
}
