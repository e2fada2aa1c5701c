/*
 * Ties textures and shaders to reflection and to documents. RegisterGpuTypes has to run before
 * RegisterGpuResourceSerializers, which looks up the shared pointer types and uses the results
 * directly. From then on, reading a document reaches LoadRenderData, which asks the current
 * renderer for the named resource.
 */
#include "engine/renderer/gpu_types.h"

#include "engine/foundation/format.h"
#include "engine/foundation/log.h"
#include "engine/reflection/type_registration.h"
#include "engine/renderer/buffer.h"
#include "engine/renderer/render_data_serializer.h"
#include "engine/renderer/render_target.h"
#include "engine/renderer/renderer.h"
#include "engine/renderer/shader.h"
#include "engine/renderer/texture.h"

namespace vx::gpu {
namespace {

// The process's renderer, or null with an error naming what could not be loaded.
Renderer *RendererToLoad(const char *name) {
	// Looked up on each load, so a renderer created after registration is still found.
	Renderer *renderer = GetRenderer();
	if (renderer == nullptr)
		error(format("Cannot load '%1': no renderer exists").arg(name).c_str());
	return renderer;
}

} // namespace

// The tag carries no data; it only selects the overload, as the two differ in nothing else but
// their return type.
shared_ptr<Texture> LoadRenderData(const char *name, TypeTag<Texture>) {
	Renderer *renderer = RendererToLoad(name);
	return renderer ? renderer->LoadTexture(name, true) : nullptr;
}

shared_ptr<Shader> LoadRenderData(const char *name, TypeTag<Shader>) {
	Renderer *renderer = RendererToLoad(name);
	return renderer ? renderer->LoadShader(name, true) : nullptr;
}

void RegisterGpuTypes(TypeRegistry &registry) {
	ReflectClass<Renderer>(registry).Base<shared_object>();
	ReflectClass<RenderTarget>(registry).Base<shared_object>();
	ReflectClass<Buffer>(registry).Base<shared_object>();
	RegisterSharedPtrType<Texture>(registry);
	RegisterSharedPtrType<Shader>(registry);
	ReflectClass<Texture>(registry).Base<shared_object>();
	ReflectClass<Shader>(registry).Base<shared_object>();
}

void RegisterGpuResourceSerializers(TypeRegistry &registry) {
	// The serializer keeps the registry pointer to look up the string type later, so the registry
	// must stay alive as long as it is used.
	registry.GetType(TypeNameOf<shared_ptr<Texture>>())->SetSerializer(new RenderDataSerializer<Texture>(&registry));
	registry.GetType(TypeNameOf<shared_ptr<Shader>>())->SetSerializer(new RenderDataSerializer<Shader>(&registry));
}

} // namespace vx::gpu
