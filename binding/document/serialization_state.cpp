// The Lua classes SerializationState and DeserializationState: the document of a save or load in
// progress, reached through the states a scene hands to its listeners. Neither is owned by Lua.
#include "binding/document/document_types.h"
#include "binding/runtime/class_declaration.h"

namespace vx::binding {
namespace {

// The interface declares the states' object as writable.
IDocumentWriter *Writer(SerializationState &state) { return state.GetDocument(); }
IDocumentReader *Reader(DeserializationState &state) { return state.GetDocument(); }

using SerializationStateClass = Class<SerializationState, Destructor<nullptr>, Method<"GetDocument", &Writer>>;
using DeserializationStateClass = Class<DeserializationState, Destructor<nullptr>, Method<"GetDocument", &Reader>>;

} // namespace

ClassRecord &serialization_state_class = SerializationStateClass::record;
ClassRecord &deserialization_state_class = DeserializationStateClass::record;

} // namespace vx::binding
