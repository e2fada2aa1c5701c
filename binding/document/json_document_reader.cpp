// The Lua class JSONDocumentReader: a document reader that also parses JSON text.
#include "binding/document/document_types.h"
#include "binding/runtime/class_declaration.h"
#include "binding/runtime/unchecked_text.h"

namespace vx::binding {
namespace {

using R = JSONDocumentReader;

bool FromString(R &reader, const UncheckedText &text) { return reader.FromString(text.text); }

using JSONDocumentReaderClass = Class<R, Constructor<>, Method<"FromString", &FromString>>;

} // namespace

ClassRecord &json_document_reader_class = JSONDocumentReaderClass::record;

} // namespace vx::binding
