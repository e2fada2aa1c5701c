// The Lua class SerializedObject: the NBIN image of one saved object (a scene, a selection).
#include "binding/document/document_types.h"
#include "binding/runtime/class_declaration.h"

namespace vx::binding {
namespace {

using S = SerializedObject;

// A missing path writes nothing.
bool Save(const S &object, const char *path) { return path && object.Save(path); }

using SerializedObjectClass = Class<S, Constructor<>, Method<"GetSize", &S::GetSize>, Method<"Save", &Save>>;

} // namespace

ClassRecord &serialized_object_class = SerializedObjectClass::record;

} // namespace vx::binding
