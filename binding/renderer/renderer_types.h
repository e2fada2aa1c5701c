/*
 * Ties engine types to the script side through template specialisations that the compiler picks by
 * C++ type. Bound gives a class its C++ spelling, its script name and, where one is named, its
 * base; TypeName gives enums and argument wrappers a spelling only. Param reads an argument, with
 * Kind testing the Lua type and Convert filling a Storage that Get hands on, while Result pushes a
 * return value. A specialisation has to be declared before its type is first used in a binding, so
 * the class files include this header ahead of their declarations.
 */
#pragma once

// The bound types of the renderer area: the renderer and its asynchronous front, output windows,
// GPU resources, buffers, vertex layouts, the shader lists, the parsed shader program, and the
// futures of the front that no other area binds. The OpenGL renderer is bound in
// egl_renderer.cpp, the one file that needs its class.

#include "binding/foundation/foundation_types.h"
#include "binding/foundation/future_types.h"
#include "binding/math/math_types.h"
#include "binding/runtime/bound_type.h"
#include "binding/runtime/class_record.h"
#include "binding/runtime/parameters.h"
#include "binding/runtime/results.h"
#include "binding/runtime/type_text.h"
#include "binding/runtime/value_conversion.h"
#include "engine/foundation/array_list.h"
#include "engine/renderer/renderer.h"
#include "engine/renderer/renderer_async.h"

template <>
struct vx::binding::Bound<vx::gpu::Renderer>
    : BoundAs<vx::gpu::Renderer, "vx::gpu::Renderer", "GpuRenderer", vx::shared_object> {};
template <>
struct vx::binding::Bound<vx::gpu::RendererAsync>
    : BoundAs<vx::gpu::RendererAsync, "vx::gpu::RendererAsync", "GpuRendererAsync", vx::shared_object> {};
// An instance of a template carries a second spelling, that of the pointer to it. Both keep the
// spaces inside the angle brackets, so they are texts of their own and not what the C++ source
// says.
template <>
struct vx::binding::Bound<vx::future<vx::Matrix44>> : BoundInstance<vx::future<vx::Matrix44>,
                                                                    "vx::future< vx::Matrix44 >",
                                                                    "FutureMatrix44",
                                                                    "vx::future< vx::Matrix44 > *"> {};
// The spelling differs from the C++ type on purpose of the binding: the future holds a shared_ptr
// to a shader, but its text names a plain vx::gpu::Shader pointer.
template <>
struct vx::binding::Bound<vx::future<vx::shared_ptr<vx::gpu::Shader>>>
    : BoundInstance<vx::future<vx::shared_ptr<vx::gpu::Shader>>,
                    "vx::future< vx::gpu::Shader * >",
                    "FutureGpuShader",
                    "vx::future< vx::gpu::Shader * > *"> {};
template <>
struct vx::binding::Bound<vx::future<void *>>
    : BoundInstance<vx::future<void *>, "vx::future< void * >", "FutureVoidPointer", "vx::future< void * > *"> {};
template <>
struct vx::binding::Bound<vx::gpu::Window>
    : BoundAs<vx::gpu::Window, "vx::gpu::Window", "GpuWindow", vx::shared_object> {};
// No base is named here, unlike the renderer and the window, which name vx::shared_object.
template <>
struct vx::binding::Bound<vx::gpu::HardwareInfo>
    : BoundAs<vx::gpu::HardwareInfo, "vx::gpu::HardwareInfo", "GpuHardwareInfo"> {};
template <>
struct vx::binding::Bound<vx::gpu::Resource>
    : BoundAs<vx::gpu::Resource, "vx::gpu::Resource", "GpuResource", vx::shared_object> {};
// The base named is Resource, not shared_object, so a texture is bound as a kind of GpuResource.
// Shader below does the same, and Resource itself names shared_object.
template <>
struct vx::binding::Bound<vx::gpu::Texture>
    : BoundAs<vx::gpu::Texture, "vx::gpu::Texture", "GpuTexture", vx::gpu::Resource> {};
template <>
struct vx::binding::Bound<vx::gpu::Shader>
    : BoundAs<vx::gpu::Shader, "vx::gpu::Shader", "GpuShader", vx::gpu::Resource> {};
template <>
struct vx::binding::Bound<vx::gpu::Buffer>
    : BoundAs<vx::gpu::Buffer, "vx::gpu::Buffer", "GpuBuffer", vx::shared_object> {};
template <>
struct vx::binding::Bound<vx::gpu::RenderTarget>
    : BoundAs<vx::gpu::RenderTarget, "vx::gpu::RenderTarget", "RenderTarget", vx::shared_object> {};
template <>
struct vx::binding::Bound<vx::gpu::VertexLayout>
    : BoundAs<vx::gpu::VertexLayout, "vx::gpu::VertexLayout", "VertexLayout"> {};
template <>
struct vx::binding::Bound<vx::core::VertexAttribute>
    : BoundAs<vx::core::VertexAttribute, "vx::core::VertexAttribute", "VertexAttribute"> {};
template <>
struct vx::binding::Bound<vx::core::Shader>
    : BoundAs<vx::core::Shader, "vx::core::Shader", "CoreShader", vx::shared_object> {};
template <>
struct vx::binding::Bound<vx::shared_array_list<vx::gpu::Shader *>>
    : BoundAs<vx::shared_array_list<vx::gpu::Shader *>, "vx::shared_array_list< vx::gpu::Shader * >", "GpuShaderList"> {
};
template <>
struct vx::binding::Bound<vx::shared_array_list<vx::gpu::Texture *>>
    : BoundAs<vx::shared_array_list<vx::gpu::Texture *>,
              "vx::shared_array_list< vx::gpu::Texture * >",
              "GpuTextureList"> {};

// The enums from here on get a spelling but no Bound entry, so they have no script class of their
// own in this header.
template <> struct vx::binding::TypeName<vx::gpu::Renderer::FillMode> : Named<"vx::gpu::Renderer::FillMode"> {};
template <> struct vx::binding::TypeName<vx::gpu::Renderer::CullFunc> : Named<"vx::gpu::Renderer::CullFunc"> {};
template <> struct vx::binding::TypeName<vx::gpu::Renderer::DepthFunc> : Named<"vx::gpu::Renderer::DepthFunc"> {};
template <> struct vx::binding::TypeName<vx::gpu::Renderer::BlendFunc> : Named<"vx::gpu::Renderer::BlendFunc"> {};
template <>
struct vx::binding::TypeName<vx::gpu::Renderer::ClearFunction> : Named<"vx::gpu::Renderer::ClearFunction"> {};
template <> struct vx::binding::TypeName<vx::gpu::ValueType> : Named<"vx::gpu::ValueType"> {};
template <> struct vx::binding::TypeName<vx::gpu::PrimitiveType> : Named<"vx::gpu::PrimitiveType"> {};
template <> struct vx::binding::TypeName<vx::gpu::Buffer::Type> : Named<"vx::gpu::Buffer::Type"> {};
template <> struct vx::binding::TypeName<vx::gpu::Buffer::Usage> : Named<"vx::gpu::Buffer::Usage"> {};
template <>
struct vx::binding::TypeName<vx::core::VertexAttribute::Semantic> : Named<"vx::core::VertexAttribute::Semantic"> {};
template <> struct vx::binding::TypeName<vx::gpu::Texture::Format> : Named<"vx::gpu::Texture::Format"> {};
template <> struct vx::binding::TypeName<vx::gpu::Texture::AA> : Named<"vx::gpu::Texture::AA"> {};
template <> struct vx::binding::TypeName<vx::gpu::Texture::Usage> : Named<"vx::gpu::Texture::Usage"> {};
template <> struct vx::binding::TypeName<vx::Window::Visibility> : Named<"vx::Window::Visibility"> {};

namespace vx::binding {

// A native window handle as GetHandle of GpuWindow gives it: an opaque value without a class.
// Only such a value (or nil) is taken where the engine expects a handle, so no other object's
// memory can pass for a window.
struct WindowHandleArg {
	// Stays null when the script passes nil, because Convert then succeeds without writing to it.
	vx::Window::Handle handle = nullptr;
};
// The address of info is the identity of the type: PushWindowHandle stores it and Convert compares
// against it. Being inline, the variable is one object shared by the source files that include it;
// a separate copy in each would make handles pushed from window_handle.cpp fail the comparison
// elsewhere.
inline PlainType<"_p_vx__Window__Handle", "vx::Window::Handle *"> window_handle_type;
void PushWindowHandle(lua_State *L, vx::Window::Handle handle);

// The text says void *, while Wanted below reports the handle's own type.
template <> struct TypeName<WindowHandleArg> : Named<"void *"> {};
template <class P>
requires std::is_same_v<Bare<P>, WindowHandleArg>
struct Param<P> : ReaderDefaults {
	using Storage = WindowHandleArg;
	// Looks at the Lua type alone, and lua_isuserdata is true for full and light userdata alike. A
	// texture object therefore passes here and is turned down by Convert.
	static bool Kind(lua_State *L, int idx, Storage &) { return lua_isuserdata(L, idx) || lua_isnil(L, idx); }
	static bool Convert(lua_State *L, int idx, Storage &s) {
		// Nil is a valid argument and means the null handle already in s.
		if (lua_isnil(L, idx))
			return true;
		UserdataBox *box = ToBox(L, idx);
		// The null test comes first, since userdata need not be one of the binding's boxes. The
		// type must then be exactly the handle type; no cast is looked up, so a related type does
		// not pass.
		if (!box || box->Type() != &window_handle_type.info)
			return false;
		s.handle = box->pointer;
		return true;
	}
	static Storage &Get(Storage &s) { return s; }
	static const TypeInfo *Wanted() { return &window_handle_type.info; }
};

// Mapped buffer storage as a script receives it: an opaque value of its own type, which no
// parameter takes as readable bytes (its size is unknown here).
inline PlainType<"_p_void", "void *"> mapped_storage_type;
// Takes over for result types that Bare reduces to void *, giving them the opaque type above.
template <class R>
requires std::is_same_v < Bare<R>,
void * > struct Result<R> {
	// The Ownership argument is unnamed and unused: the last argument of PushPointer is 0 whatever
	// the caller asks for.
	static int Push(lua_State *L, void *storage, Ownership) {
		PushPointer(L, storage, &mapped_storage_type.info, 0);
		return 1;
	}
};

// A projection matrix: a Matrix44 box only (tables are not read).
struct Matrix44Arg : Matrix44 {};
// Gives the matrix class and not the wrapper, which exists only to select the Param below.
template <> struct TypeName<Matrix44Arg> : Named<"vx::Matrix44 const &"> {};
template <class P>
requires std::is_same_v<Bare<P>, Matrix44Arg>
struct Param<P> : ReaderDefaults {
	using Storage = Matrix44Arg;
	// Nil, numbers and tables stop here, so ReadValue is meant to see userdata only.
	static bool Kind(lua_State *L, int idx, Storage &) { return lua_isuserdata(L, idx); }
	static bool Convert(lua_State *L, int idx, Storage &s) {
		// Fills the Matrix44 base part of the wrapper in place. The answer of ReadValue is passed
		// on, so userdata it cannot read as a matrix makes the conversion fail.
		return ReadValue<Matrix44>(L, idx, static_cast<Matrix44 &>(s));
	}
	static Storage &Get(Storage &s) { return s; }
	static const TypeInfo *Wanted() { return ValueType<Matrix44>(); }
};

// References to records that the class source files define, so that other files can name a class's
// record without seeing its member list. vertex_attribute_class, for one, refers to
// VertexAttributeClass::record.
extern ClassRecord &gpu_renderer_class;
extern ClassRecord &egl_renderer_class;
extern ClassRecord &gpu_window_class;
extern ClassRecord &gpu_hardware_info_class;
extern ClassRecord &gpu_resource_class;
extern ClassRecord &gpu_texture_class;
extern ClassRecord &gpu_shader_class;
extern ClassRecord &gpu_buffer_class;
extern ClassRecord &vertex_layout_class;
extern ClassRecord &vertex_attribute_class;
extern ClassRecord &core_shader_class;
extern ClassRecord &gpu_shader_list_class;
extern ClassRecord &gpu_texture_list_class;
extern ClassRecord &render_target_class;
extern ClassRecord &gpu_renderer_async_class;
extern ClassRecord &matrix44_future_class;
extern ClassRecord &shader_future_class;
extern ClassRecord &mapped_storage_future_class;

} // namespace vx::binding
