// The Lua class VertexLayout: the interleaved format of a vertex buffer, built attribute by
// attribute. The layout refuses what it cannot describe (a repeated semantic, a ninth attribute,
// a component count outside 1 to 4, a stride past 255) by answering false.
#include "binding/renderer/renderer_types.h"
#include "binding/runtime/class_declaration.h"

namespace vx::binding {
namespace {

using L = gpu::VertexLayout;

using VertexLayoutClass = Class<L,
                                Constructor<>,
                                Method<"Clear", &L::Clear>,
                                Method<"AddAttribute", &L::AddAttribute, Spell<2, "uint8_t">, Defaults<false>>,
                                Method<"End", &L::End>>;

} // namespace

ClassRecord &vertex_layout_class = VertexLayoutClass::record;

} // namespace vx::binding
