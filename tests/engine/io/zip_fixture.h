#pragma once

#include "temporary_directory.h"

#include <minizip/zip.h>
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// Zip archives made on the spot with minizip's writer, so that tests can damage them at will.
struct ZipEntrySpec {
	std::string name;
	std::string content;
	int method = Z_DEFLATED; // 0 stores the bytes as they are
	const char *password = nullptr;
	// Extra fields as written: the local header's and the directory's may differ.
	std::string local_extra = {};
	std::string central_extra = {};
};

// An extra field block of one field, of the given data length, that no reader interprets.
inline std::string UnknownExtraField(size_t length) {
	std::string field = {char(0xfe), char(0xca), char(length & 0xff), char(length >> 8)};
	return field + std::string(length, 'x');
}

namespace zip_fixture {

inline uint32_t Crc(const std::string &bytes) {
	return uint32_t(crc32(0, reinterpret_cast<const Bytef *>(bytes.data()), uInt(bytes.size())));
}

inline std::string RawDeflate(const std::string &content) {
	z_stream stream{};
	deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
	std::string out(deflateBound(&stream, uLong(content.size())), '\0');
	stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(content.data()));
	stream.avail_in = uInt(content.size());
	stream.next_out = reinterpret_cast<Bytef *>(out.data());
	stream.avail_out = uInt(out.size());
	deflate(&stream, Z_FINISH);
	out.resize(stream.total_out);
	deflateEnd(&stream);
	return out;
}

// The traditional zip encryption, written out here because the packaged minizip encrypts with a
// mismatched CRC table that no other tool reads.
inline std::string Encrypt(const std::string &data, const char *password, uint32_t crc) {
	const uint32_t *table = reinterpret_cast<const uint32_t *>(get_crc_table());
	uint32_t keys[3] = {305419896u, 591751049u, 878082192u};
	auto update = [&](uint8_t c) {
		keys[0] = table[(keys[0] ^ c) & 0xff] ^ (keys[0] >> 8);
		keys[1] = (keys[1] + (keys[0] & 0xff)) * 134775813u + 1;
		keys[2] = table[(keys[2] ^ (keys[1] >> 24)) & 0xff] ^ (keys[2] >> 8);
	};
	for (const char *c = password; *c; ++c)
		update(uint8_t(*c));
	std::string plain = "0123456789"; // any ten bytes, then the check bytes
	plain += char(crc >> 16);
	plain += char(crc >> 24);
	plain += data;
	std::string out;
	for (char c : plain) {
		const uint32_t temp = (keys[2] & 0xffff) | 2;
		out += char(uint8_t(c) ^ uint8_t((temp * (temp ^ 1)) >> 8));
		update(uint8_t(c));
	}
	return out;
}

// Sets the encryption bit of the named entry in its local and central headers.
inline void MarkEncrypted(std::string &archive, const std::string &name) {
	struct Header {
		const char *signature;
		size_t flag, name_length, name;
	};
	for (const Header &h : {Header{"PK\x03\x04", 6, 26, 30}, Header{"PK\x01\x02", 8, 28, 46}})
		for (size_t at = archive.find(h.signature); at != std::string::npos; at = archive.find(h.signature, at + 4)) {
			const size_t length = uint8_t(archive[at + h.name_length]) | uint8_t(archive[at + h.name_length + 1]) << 8;
			if (length == name.size() && archive.compare(at + h.name, length, name) == 0)
				archive[at + h.flag] |= 1;
		}
}

} // namespace zip_fixture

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
		const void *local_extra = entry.local_extra.empty() ? nullptr : entry.local_extra.data();
		const void *central_extra = entry.central_extra.empty() ? nullptr : entry.central_extra.data();
		const uInt local_size = uInt(entry.local_extra.size()), central_size = uInt(entry.central_extra.size());
		const uint32_t crc = zip_fixture::Crc(entry.content);
		if (entry.password) {
			// Written raw: the bytes are compressed and encrypted here.
			const std::string body = zip_fixture::Encrypt(
			    entry.method ? zip_fixture::RawDeflate(entry.content) : entry.content, entry.password, crc);
			ok = ok &&
			     zipOpenNewFileInZip2(zip, entry.name.c_str(), &info, local_extra, local_size, central_extra,
			                          central_size, nullptr, entry.method, Z_DEFAULT_COMPRESSION, 1) == ZIP_OK &&
			     zipWriteInFileInZip(zip, body.data(), unsigned(body.size())) == ZIP_OK &&
			     zipCloseFileInZipRaw(zip, uLong(entry.content.size()), crc) == ZIP_OK;
			continue;
		}
		ok = ok &&
		     zipOpenNewFileInZip(zip, entry.name.c_str(), &info, local_extra, local_size, central_extra, central_size,
		                         nullptr, entry.method, entry.method ? Z_DEFAULT_COMPRESSION : 0) == ZIP_OK &&
		     zipWriteInFileInZip(zip, entry.content.data(), unsigned(entry.content.size())) == ZIP_OK &&
		     zipCloseFileInZip(zip) == ZIP_OK;
	}
	ok = zipClose(zip, nullptr) == ZIP_OK && ok;
	if (!ok)
		return {};
	std::string archive = ReadHostFile(path);
	for (const ZipEntrySpec &entry : entries)
		if (entry.password)
			zip_fixture::MarkEncrypted(archive, entry.name);
	return archive;
}
