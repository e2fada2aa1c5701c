// The Lua class XMLDocumentReader: a document reader that also parses XML text.
#include "binding/document/document_types.h"
#include "binding/runtime/class_declaration.h"
#include "binding/runtime/unchecked_text.h"

namespace vx::binding {
namespace {

using R = XMLDocumentReader;

bool FromString(R &reader, const UncheckedText &text) { return reader.FromString(text.text); }

using XMLDocumentReaderClass = Class<R, Constructor<>, Method<"FromString", &FromString>>;

} // namespace

ClassRecord &xml_document_reader_class = XMLDocumentReaderClass::record;

} // namespace vx::binding
