#pragma once

#include "engine/document/document_format.h"
#include "engine/foundation/string.h"

namespace vx {

class IDocumentReader;
class IDocumentWriter;

// The form of a document to read: a "bin", "json" or "xml" extension (in any case) decides;
// otherwise the file's first bytes do ("NBIN", '{' or '<'). Unknown when neither tells.
DocumentFormat GetDocumentReadFormat(const string &path);
// The form of a document to write: "bin" and "geo" are binary, "xml" is XML, anything else JSON.
DocumentFormat GetDocumentWriteFormat(const string &path);

// Empty readers and writers, owned by the caller. With DocumentFormatUnknown the path decides.
// A reader is null for a format without reader; a writer falls back to XML.
IDocumentReader *NewDocumentReader(const string &path, DocumentFormat format);
IDocumentWriter *NewDocumentWriter(const string &path, DocumentFormat format);

// A reader loaded from the file, owned by the caller; null (logged) when it cannot be loaded.
IDocumentReader *DocumentReaderFromPath(const string &path, DocumentFormat format);
// A reader loaded from the text (XML or JSON; Unknown looks at the first character), owned by
// the caller; null when the text does not parse.
IDocumentReader *DocumentReaderFromString(const string &text, DocumentFormat format);

} // namespace vx
