// The Lua class JSONDocumentWriter: a document writer that also prints its document as JSON text.
#include "binding/document/document_types.h"
#include "binding/runtime/class_declaration.h"

namespace vx::binding {
namespace {

using W = JSONDocumentWriter;

using JSONDocumentWriterClass = Class<W, Constructor<>, Method<"ToString", &W::ToString>>;

} // namespace

ClassRecord &json_document_writer_class = JSONDocumentWriterClass::record;

} // namespace vx::binding
