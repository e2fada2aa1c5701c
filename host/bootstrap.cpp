#include "host/app.h"

#include "engine/document/json_document_reader.h"
#include "engine/foundation/format.h"
#include "engine/foundation/log.h"
#include "engine/foundation/shared_object.h"
#include "engine/io/cfile.h"
#include "engine/io/filesystem.h"
#include "engine/io/rewriter_driver.h"
#include "engine/io/zip_driver.h"

namespace vx::app {
namespace {

// Tried in this order in the working directory; the first one found is used.
const char *const archive_names[] = {"game.dat", "app.dat"};
const char *const boot_file = "@app:boot.json";

// The words between single spaces; runs of spaces make no empty words.
void AppendWords(const string &line, vector<string> &words) {
	const char *text = line.c_str();
	if (!text)
		return;
	const char *start = text;
	for (const char *c = text;; ++c) {
		if (*c != ' ' && *c != 0)
			continue;
		if (c > start) {
			string word;
			word.assign(start, c);
			words.push_back(word);
		}
		if (*c == 0)
			break;
		start = c + 1;
	}
}

} // namespace

int Bootstrap(vector<string> &arguments) {
	io::Filesystem *filesystem = GetFilesystem();
	if (!filesystem)
		return BootstrapNoArchive;
	shared_ptr<io::CFile> host(new io::CFile);
	const char *archive_name = nullptr;
	for (const char *name : archive_names)
		if (host->FileExists(name)) {
			archive_name = name;
			break;
		}
	if (!archive_name)
		return BootstrapNoArchive;

	debug(format("Bootstrapping from '%1'...").arg(archive_name).c_str());
	shared_ptr<io::Zip> archive(new io::Zip(host->Open(archive_name)));
	filesystem->Mount(archive, "@app:");

	JSONDocumentReader boot;
	string command_line;
	if (!boot.Load(boot_file) || !boot.ReadString("command_line", command_line)) {
		// Otherwise the program would end with code 1 and not a word at the default log level.
		error(format("Cannot read the command line from '%1'").arg(boot_file).c_str());
		return BootstrapUnusable;
	}
	AppendWords(command_line, arguments);

	// Unprefixed paths now resolve inside the archive's data folder.
	shared_ptr<io::Rewriter> data(new io::Rewriter(archive, "data/%path%"));
	filesystem->Mount(data);
	return BootstrapFromArchive;
}

} // namespace vx::app
