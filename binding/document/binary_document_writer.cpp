// The Lua class BinaryDocumentWriter: a document writer of NBIN images, which it saves into a
// blob at the blob's cursor (its own Save hides the file form).
#include "binding/document/document_types.h"
#include "binding/io/io_types.h"
#include "binding/runtime/class_declaration.h"

namespace vx::binding {
namespace {

using W = BinaryDocumentWriter;

using BinaryDocumentWriterClass =
    Class<W,
          Constructor<>,
          Method<"Save", Pick<bool(BinaryBlob &) const>(&W::Save), Spell<0, "vx::BinaryDocumentWriter *">>>;

} // namespace

ClassRecord &binary_document_writer_class = BinaryDocumentWriterClass::record;

} // namespace vx::binding
