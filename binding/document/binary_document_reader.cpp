// The Lua class BinaryDocumentReader: a document reader of NBIN images, which it loads from a
// blob (its own Load hides the file form).
#include "binding/document/document_types.h"
#include "binding/io/io_types.h"
#include "binding/runtime/class_declaration.h"

namespace vx::binding {
namespace {

using R = BinaryDocumentReader;

using BinaryDocumentReaderClass = Class<R, Constructor<>, Method<"Load", Pick<bool(const BinaryBlob &)>(&R::Load)>>;

} // namespace

ClassRecord &binary_document_reader_class = BinaryDocumentReaderClass::record;

} // namespace vx::binding
