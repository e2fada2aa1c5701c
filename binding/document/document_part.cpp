// The document area's classes, format functions and constants in the "vx" namespace table.
#include "binding/document/document_types.h"
#include "binding/module_parts.h"
#include "binding/runtime/class_declaration.h"
#include "binding/runtime/unchecked_text.h"
#include "engine/document/document_factory.h"

namespace vx::binding {
namespace {

// Takes the argument in the binding's text type and passes on the text inside, which is what the
// engine's function accepts.
DocumentFormat ReadFormat(const UncheckedText &path) { return GetDocumentReadFormat(path.text); }
DocumentFormat WriteFormat(const UncheckedText &path) { return GetDocumentWriteFormat(path.text); }

using ModuleMembers = NamespaceMembers<Function<"vx::GetDocumentReadFormat", &ReadFormat>,
                                       Function<"vx::GetDocumentWriteFormat", &WriteFormat>,
                                       Constant<"DocumentFormatUnknown", DocumentFormatUnknown>,
                                       Constant<"DocumentFormatXML", DocumentFormatXML>,
                                       Constant<"DocumentFormatJSON", DocumentFormatJSON>,
                                       Constant<"DocumentFormatBinary", DocumentFormatBinary>>;

// The entries are addresses of records that other files define. The names are references in those
// files, as in binary_document_reader.cpp, so & yields the record itself and not a copy. A new
// document class needs its entry here to be part of this table.
ClassRecord *const classes[] = {&document_reader_class,
                                &document_writer_class,
                                &xml_document_reader_class,
                                &json_document_reader_class,
                                &binary_document_reader_class,
                                &xml_document_writer_class,
                                &json_document_writer_class,
                                &binary_document_writer_class,
                                &serialized_object_class,
                                &serialization_state_class,
                                &deserialization_state_class};
// Nests a further record, so that its functions come in through this one, as core_part does with
// its function groups.
const NamespaceRecord *const parts[] = {&math_document_functions};

} // namespace

// Designated initialisers must follow the order in which NamespaceRecord declares its fields.
// ModuleMembers sorts its mixed list into functions and constants, which are handed over
// separately.
const NamespaceRecord document_part{.name = "vx",
                                    .functions = ModuleMembers::functions,
                                    .constants = ModuleMembers::constants,
                                    .classes = classes,
                                    .parts = parts};

} // namespace vx::binding
