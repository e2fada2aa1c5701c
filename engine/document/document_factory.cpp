/*
 * Picks the XML, JSON or binary document class for a path or text and creates it; the caller owns
 * the returned object. A format given by the caller is taken as it is, and only
 * DocumentFormatUnknown starts detection. Reading trusts a known extension and otherwise looks at
 * the file's first bytes, while writing goes by extension alone. The two FromPath and FromString
 * functions also load the document and return null when that fails.
 */
#include "engine/document/document_factory.h"

#include "engine/document/binary_document_reader.h"
#include "engine/document/binary_document_writer.h"
#include "engine/document/json_document_reader.h"
#include "engine/document/json_document_writer.h"
#include "engine/document/xml_document_reader.h"
#include "engine/document/xml_document_writer.h"
#include "engine/foundation/format.h"
#include "engine/foundation/log.h"
#include "engine/io/filesystem.h"
#include "engine/io/path.h"

#include <cstring>
#include <memory>
#include <new>

namespace vx {

namespace {

// Lower case makes the later comparisons ignore case: "Scene.XML" gives "xml".
string LowerExtension(const string &path) { return io::GetFileExtension(path).to_lower(); }

DocumentFormat FormatFromExtension(const string &extension) {
	if (extension == "bin")
		return DocumentFormatBinary;
	if (extension == "json")
		return DocumentFormatJSON;
	if (extension == "xml")
		return DocumentFormatXML;
	return DocumentFormatUnknown;
}

DocumentFormat FormatFromFirstBytes(const char *bytes, size_t count) {
	// The count check comes first because a shorter file leaves the rest of the caller's buffer
	// unset.
	if (count == 4 && std::memcmp(bytes, "NBIN", 4) == 0)
		return DocumentFormatBinary;
	if (count == 4 && bytes[0] == 'N')
		return DocumentFormatUnknown;
	// Also keeps an empty file from having its unset first byte tested below.
	if (count < 2)
		return DocumentFormatUnknown;
	if (bytes[0] == '{')
		return DocumentFormatJSON;
	if (bytes[0] == '<')
		return DocumentFormatXML;
	return DocumentFormatUnknown;
}

void LogMissingFile(const string &path) {
	error(string(format("Unable to determine document '%1' type, file not found").arg(path)).c_str());
}

} // namespace

DocumentFormat GetDocumentReadFormat(const string &path) {
	// A known extension settles it without opening the file, so a missing "a.json" still gives
	// JSON and fails only at loading.
	DocumentFormat format = FormatFromExtension(LowerExtension(path));
	if (format != DocumentFormatUnknown)
		return format;
	io::Filesystem *filesystem = GetFilesystem();
	std::unique_ptr<io::Handle> handle(filesystem ? filesystem->Open(path, io::ModeRead) : nullptr);
	if (!handle) {
		LogMissingFile(path);
		return DocumentFormatUnknown;
	}
	char bytes[4];
	size_t count = 0;
	// A read may bring fewer bytes than asked, so it repeats until four are there or nothing more
	// comes: "{}" ends with count 2.
	while (count < sizeof(bytes)) {
		size_t read = handle->Read(bytes + count, sizeof(bytes) - count);
		if (!read)
			break;
		count += read;
	}
	return FormatFromFirstBytes(bytes, count);
}

DocumentFormat GetDocumentWriteFormat(const string &path) {
	string extension = LowerExtension(path);
	// Only writing maps this extension; on reading, such a file is told by its first bytes.
	if (extension == "geo")
		return DocumentFormatBinary;
	DocumentFormat format = FormatFromExtension(extension);
	return format == DocumentFormatUnknown ? DocumentFormatJSON : format;
}

IDocumentReader *NewDocumentReader(const string &path, DocumentFormat format) {
	if (format == DocumentFormatUnknown)
		format = GetDocumentReadFormat(path);
	switch (format) {
	case DocumentFormatXML: return new (std::nothrow) XMLDocumentReader;
	case DocumentFormatJSON: return new (std::nothrow) JSONDocumentReader;
	case DocumentFormatBinary: return new (std::nothrow) BinaryDocumentReader;
	default: return nullptr;
	}
}

IDocumentWriter *NewDocumentWriter(const string &path, DocumentFormat format) {
	if (format == DocumentFormatUnknown)
		format = GetDocumentWriteFormat(path);
	switch (format) {
	case DocumentFormatJSON: return new (std::nothrow) JSONDocumentWriter;
	case DocumentFormatBinary: return new (std::nothrow) BinaryDocumentWriter;
	// Detection never leaves the format unknown here, since it falls back to JSON.
	default: return new (std::nothrow) XMLDocumentWriter;
	}
}

IDocumentReader *DocumentReaderFromPath(const string &path, DocumentFormat format) {
	std::unique_ptr<IDocumentReader> reader(NewDocumentReader(path, format));
	if (reader && reader->Load(path.text()))
		return reader.release();
	// Qualified because the parameter named format hides the function.
	error(string(vx::format("DocumentReaderFromPath(%1) failed to load document").arg(path)).c_str());
	return nullptr;
}

IDocumentReader *DocumentReaderFromString(const string &text, DocumentFormat format) {
	if (format == DocumentFormatUnknown) {
		// Null or empty text gives 0, which matches neither format.
		const char first = text.c_str() ? text.c_str()[0] : 0;
		format = first == '{' ? DocumentFormatJSON : first == '<' ? DocumentFormatXML : DocumentFormatUnknown;
	}
	if (format == DocumentFormatXML) {
		std::unique_ptr<XMLDocumentReader> reader(new (std::nothrow) XMLDocumentReader);
		return reader && reader->FromString(text) ? reader.release() : nullptr;
	}
	if (format == DocumentFormatJSON) {
		std::unique_ptr<JSONDocumentReader> reader(new (std::nothrow) JSONDocumentReader);
		return reader && reader->FromString(text) ? reader.release() : nullptr;
	}
	// Binary ends here too, even when asked for explicitly.
	debug(string(vx::format("Cannot load document format %1 from a string").arg(int(format))).c_str());
	return nullptr;
}

} // namespace vx
