/*
 * Gives the engine's document types their C++ spellings and Lua class names, and declares the
 * records that the class files define. A class file includes this header so that Class<...> sees
 * the Bound specialization before it is instantiated, then exposes its record through one of the
 * references below. Readers and writers form two separate families, each rooted in an interface
 * class.
 */
#pragma once

// The bound types of the document area: the readers and writers of scoped documents, serialized
// objects and the states of a save or load in progress.

#include "binding/runtime/bound_type.h"
#include "binding/runtime/class_record.h"
#include "binding/runtime/type_text.h"
#include "engine/document/binary_document_reader.h"
#include "engine/document/document_format.h"
#include "engine/document/binary_document_writer.h"
#include "engine/document/document_reader.h"
#include "engine/document/document_writer.h"
#include "engine/document/json_document_reader.h"
#include "engine/document/json_document_writer.h"
#include "engine/document/serialization_state.h"
#include "engine/document/serialized_object.h"
#include "engine/document/xml_document_reader.h"
#include "engine/document/xml_document_writer.h"

// Only a spelling: the type gets no Bound entry and no class record here.
template <> struct vx::binding::TypeName<vx::DocumentFormat> : Named<"vx::DocumentFormat"> {};
// The interface's class lists no constructor, so a script reaches a reader by making a derived one
// or through GetDocument of a DeserializationState.
template <>
struct vx::binding::Bound<vx::IDocumentReader>
    : BoundAs<vx::IDocumentReader, "vx::IDocumentReader", "IDocumentReader"> {};
template <>
struct vx::binding::Bound<vx::IDocumentWriter>
    : BoundAs<vx::IDocumentWriter, "vx::IDocumentWriter", "IDocumentWriter"> {};
// The last argument names the base. The class of XMLDocumentReader lists only a constructor and
// FromString itself; entering scopes and reading values come from IDocumentReader.
template <>
struct vx::binding::Bound<vx::XMLDocumentReader>
    : BoundAs<vx::XMLDocumentReader, "vx::XMLDocumentReader", "XMLDocumentReader", vx::IDocumentReader> {};
template <>
struct vx::binding::Bound<vx::JSONDocumentReader>
    : BoundAs<vx::JSONDocumentReader, "vx::JSONDocumentReader", "JSONDocumentReader", vx::IDocumentReader> {};
template <>
struct vx::binding::Bound<vx::BinaryDocumentReader>
    : BoundAs<vx::BinaryDocumentReader, "vx::BinaryDocumentReader", "BinaryDocumentReader", vx::IDocumentReader> {};
template <>
struct vx::binding::Bound<vx::XMLDocumentWriter>
    : BoundAs<vx::XMLDocumentWriter, "vx::XMLDocumentWriter", "XMLDocumentWriter", vx::IDocumentWriter> {};
template <>
struct vx::binding::Bound<vx::JSONDocumentWriter>
    : BoundAs<vx::JSONDocumentWriter, "vx::JSONDocumentWriter", "JSONDocumentWriter", vx::IDocumentWriter> {};
template <>
struct vx::binding::Bound<vx::BinaryDocumentWriter>
    : BoundAs<vx::BinaryDocumentWriter, "vx::BinaryDocumentWriter", "BinaryDocumentWriter", vx::IDocumentWriter> {};
template <>
struct vx::binding::Bound<vx::SerializedObject>
    : BoundAs<vx::SerializedObject, "vx::SerializedObject", "SerializedObject"> {};
// Both state classes are declared with Destructor<nullptr>, so Lua has no way to destroy the state
// behind a box.
template <>
struct vx::binding::Bound<vx::SerializationState>
    : BoundAs<vx::SerializationState, "vx::SerializationState", "SerializationState"> {};
template <>
struct vx::binding::Bound<vx::DeserializationState>
    : BoundAs<vx::DeserializationState, "vx::DeserializationState", "DeserializationState"> {};

namespace vx::binding {

// References, not copies: &document_reader_class is the address of the static record inside
// DocumentReaderClass.
extern ClassRecord &document_reader_class;
extern ClassRecord &document_writer_class;
extern ClassRecord &xml_document_reader_class;
extern ClassRecord &json_document_reader_class;
extern ClassRecord &binary_document_reader_class;
extern ClassRecord &xml_document_writer_class;
extern ClassRecord &json_document_writer_class;
extern ClassRecord &binary_document_writer_class;
extern ClassRecord &serialized_object_class;
// This record and the next are both defined in serialization_state.cpp.
extern ClassRecord &serialization_state_class;
extern ClassRecord &deserialization_state_class;

// The module functions that store math values in documents and read them back.
extern const NamespaceRecord math_document_functions;

} // namespace vx::binding
