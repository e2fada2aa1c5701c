// The renderer area's classes, functions and constants in the "vx" namespace table.
#include "binding/module_parts.h"
#include "binding/renderer/renderer_types.h"
#include "binding/runtime/class_declaration.h"
#include "engine/foundation/log.h"
#include "engine/renderer/shader_language/shader_type.h"

#include <cstdint>

namespace vx::binding {
namespace {

// A class takes part in this namespace only if its record is listed here; defining the record in
// the class's own file does not add it. The names are references, so each entry is the address of
// the one record its defining file binds: &gpu_window_class is the address of
// GpuWindowClass::record, not of a copy. The pointers are fixed, but the records behind them stay
// writable. No null entry marks the end of the table.
ClassRecord *const classes[] = {&gpu_renderer_class,
                                &egl_renderer_class,
                                &gpu_window_class,
                                &gpu_hardware_info_class,
                                &gpu_resource_class,
                                &gpu_texture_class,
                                &gpu_shader_class,
                                &gpu_buffer_class,
                                &vertex_layout_class,
                                &vertex_attribute_class,
                                &core_shader_class,
                                &gpu_shader_list_class,
                                &gpu_texture_list_class,
                                &render_target_class,
                                &gpu_renderer_async_class,
                                &matrix44_future_class,
                                &shader_future_class,
                                &mapped_storage_future_class};

// The value holds a reference: a renderer deleted behind a script's back would leave it dangling.
gpu::Renderer *CurrentRenderer() { return GetRenderer(); }

// Indices are read only from an index buffer that holds them all.
void DrawBuffersChecked(gpu::Renderer &renderer,
                        uint32_t index_count,
                        gpu::Buffer *index_buffer,
                        gpu::Buffer *vertex_buffer,
                        const gpu::VertexLayout &layout,
                        gpu::ValueType index_type,
                        gpu::PrimitiveType primitive) {
	// The check and the draw must be given the same count, buffer and index type, since the room
	// needed depends on all three. With the default ValueUShort, a count of 6 needs 12 bytes of
	// indices and, with the default PrimitiveTriangle, draws two triangles. When the check fails
	// the draw is skipped and the function simply returns: it has no result, so a script cannot
	// tell from the call whether anything was drawn.
	if (gpu::HoldsIndices(renderer, index_count, index_buffer, index_type))
		gpu::DrawBuffers(renderer, index_count, index_buffer, vertex_buffer, layout, index_type, primitive);
}

using Members = NamespaceMembers<Function<"GetRenderer", &CurrentRenderer>,
                                 FunctionOverloads<"vx::gpu::DrawBuffers",
                                                   Form<&DrawBuffersChecked,
                                                        Spell<1, "uint">,
                                                        Spell<4, "vx::gpu::VertexLayout &">,
                                                        Defaults<gpu::ValueUShort, gpu::PrimitiveTriangle>>>,
                                 Constant<"ValueByte", gpu::ValueByte>,
                                 Constant<"ValueUByte", gpu::ValueUByte>,
                                 Constant<"ValueShort", gpu::ValueShort>,
                                 Constant<"ValueUShort", gpu::ValueUShort>,
                                 Constant<"ValueInt", gpu::ValueInt>,
                                 Constant<"ValueUInt", gpu::ValueUInt>,
                                 Constant<"ValueFloat", gpu::ValueFloat>,
                                 Constant<"ValueHalfFloat", gpu::ValueHalfFloat>,
                                 Constant<"ValueLast", gpu::ValueLast>,
                                 Constant<"PrimitiveLine", gpu::PrimitiveLine>,
                                 Constant<"PrimitiveTriangle", gpu::PrimitiveTriangle>,
                                 Constant<"PrimitiveLast", gpu::PrimitiveLast>,
                                 Constant<"ShaderNoType", core::ShaderNoType>,
                                 Constant<"ShaderInt", core::ShaderInt>,
                                 Constant<"ShaderUInt", core::ShaderUInt>,
                                 Constant<"ShaderFloat", core::ShaderFloat>,
                                 Constant<"ShaderVector2", core::ShaderVector2>,
                                 Constant<"ShaderVector3", core::ShaderVector3>,
                                 Constant<"ShaderVector4", core::ShaderVector4>,
                                 Constant<"ShaderMatrix3", core::ShaderMatrix3>,
                                 Constant<"ShaderMatrix4", core::ShaderMatrix4>,
                                 Constant<"ShaderTexture2D", core::ShaderTexture2D>,
                                 Constant<"ShaderTexture3D", core::ShaderTexture3D>,
                                 Constant<"ShaderTextureCube", core::ShaderTextureCube>,
                                 Constant<"ShaderTextureShadow", core::ShaderTextureShadow>,
                                 Constant<"ShaderDefaultPrecision", core::ShaderDefaultPrecision>,
                                 Constant<"ShaderLowPrecision", core::ShaderLowPrecision>,
                                 Constant<"ShaderMediumPrecision", core::ShaderMediumPrecision>,
                                 Constant<"ShaderHighPrecision", core::ShaderHighPrecision>>;

} // namespace

// Joins the two sources of the namespace's content: functions and constants come from the Members
// list, classes from the table above, so a new entry belongs in one of those and not here. All
// three are static data that outlive any call, so the record may refer to them for the whole run.
// The designated initialisers must keep the order in which NamespaceRecord declares its fields. A
// const object at namespace scope is private to its file unless an earlier declaration makes it
// extern, so other files can reach this one only through such a declaration.
const NamespaceRecord renderer_part{
    .name = "vx", .functions = Members::functions, .constants = Members::constants, .classes = classes};

} // namespace vx::binding
