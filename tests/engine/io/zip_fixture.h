#pragma once

#include "temporary_directory.h"

#include <minizip/zip.h>
#include <zlib.h>

#include <string>
#include <vector>

// Zip archives made on the spot with minizip's writer, so that tests can damage them at will.
struct ZipEntrySpec {
	std::string name;
	std::string content;
	int method = Z_DEFLATED; // 0 stores the bytes as they are
	const char *password = nullptr;
};

// The bytes of an archive holding the entries in order; empty when minizip refuses.
inline std::string BuildZip(const std::vector<ZipEntrySpec> &entries) {
	TemporaryDirectory directory;
	const std::string path = directory / "archive.zip";
	zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
	if (!zip)
		return {};
	bool ok = true;
	for (const ZipEntrySpec &entry : entries) {
		zip_fileinfo info{};
		const uLong crc = crc32(0, reinterpret_cast<const Bytef *>(entry.content.data()), uInt(entry.content.size()));
		ok = ok &&
		     zipOpenNewFileInZip3_64(zip, entry.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, entry.method,
		                             entry.method ? Z_DEFAULT_COMPRESSION : 0, 0, -MAX_WBITS, DEF_MEM_LEVEL,
		                             Z_DEFAULT_STRATEGY, entry.password, crc, 0) == ZIP_OK &&
		     zipWriteInFileInZip(zip, entry.content.data(), unsigned(entry.content.size())) == ZIP_OK &&
		     zipCloseFileInZip(zip) == ZIP_OK;
	}
	ok = zipClose(zip, nullptr) == ZIP_OK && ok;
	return ok ? ReadHostFile(path) : std::string();
}
