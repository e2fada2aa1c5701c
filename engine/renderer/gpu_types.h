#pragma once

#include "engine/foundation/shared_object.h"
#include "engine/foundation/string.h"
#include "engine/reflection/type_name.h"

namespace vx {
class TypeRegistry;
}

namespace vx::gpu {

class Renderer;
class RenderTarget;
class Buffer;
class Texture;
class Shader;

constexpr const char *ReflectedTypeName(TypeTag<Renderer>) { return "vx::gpu::Renderer"; }
constexpr const char *ReflectedTypeName(TypeTag<RenderTarget>) { return "vx::gpu::RenderTarget"; }
constexpr const char *ReflectedTypeName(TypeTag<Buffer>) { return "vx::gpu::Buffer"; }
constexpr const char *ReflectedTypeName(TypeTag<Texture>) { return "vx::gpu::Texture"; }
constexpr const char *ReflectedTypeName(TypeTag<Shader>) { return "vx::gpu::Shader"; }
constexpr const char *ReflectedTypeName(TypeTag<shared_ptr<Texture>>) { return "vx::gpu::sTexture"; }
constexpr const char *ReflectedTypeName(TypeTag<shared_ptr<Shader>>) { return "vx::gpu::sShader"; }

// How a document's resource name becomes a resource: through the renderer's cache; null, with an
// error, while no renderer exists.
shared_ptr<Texture> LoadRenderData(const char *name, TypeTag<Texture>);
shared_ptr<Shader> LoadRenderData(const char *name, TypeTag<Shader>);

// Declares the renderer's resource classes (based on "vx::shared_object") and the texture and
// shader shared pointers.
void RegisterGpuTypes(TypeRegistry &registry);
// Makes documents hold texture and shader references by name.
void RegisterGpuResourceSerializers(TypeRegistry &registry);

} // namespace vx::gpu
