// The Lua class VertexAttribute: the vertex semantics as constants.
#include "binding/renderer/renderer_types.h"
#include "binding/runtime/class_declaration.h"

namespace vx::binding {
namespace {

using A = core::VertexAttribute;

using VertexAttributeClass = Class<A,
                                   Constant<"Position", A::Position>,
                                   Constant<"Normal", A::Normal>,
                                   Constant<"UV0", A::UV0>,
                                   Constant<"UV1", A::UV1>,
                                   Constant<"UV2", A::UV2>,
                                   Constant<"UV3", A::UV3>,
                                   Constant<"Color0", A::Color0>,
                                   Constant<"Color1", A::Color1>,
                                   Constant<"Color2", A::Color2>,
                                   Constant<"Color3", A::Color3>,
                                   Constant<"Tangent", A::Tangent>,
                                   Constant<"Bitangent", A::Bitangent>,
                                   Constant<"BoneIndex", A::BoneIndex>,
                                   Constant<"BoneWeight", A::BoneWeight>,
                                   Constant<"LastSemantic", A::LastSemantic>>;

} // namespace

// The alias above sits in an unnamed namespace, so other source files reach the record through
// this reference, which renderer_types.h declares extern. The definition must stay outside the
// unnamed namespace, or it would be a different variable from the declared one. Naming the record
// here also makes the compiler instantiate that static member, which the alias alone does not do.
ClassRecord &vertex_attribute_class = VertexAttributeClass::record;

} // namespace vx::binding
