// The Lua class XMLDocumentWriter: a document writer that also prints its document as XML text.
#include "binding/document/document_types.h"
#include "binding/runtime/class_declaration.h"

namespace vx::binding {
namespace {

using W = XMLDocumentWriter;

using XMLDocumentWriterClass = Class<W, Constructor<>, Method<"ToString", &W::ToString>>;

} // namespace

ClassRecord &xml_document_writer_class = XMLDocumentWriterClass::record;

} // namespace vx::binding
