#include "engine/renderer/gpu_types.h"

#include "engine/reflection/type_registration.h"
#include "engine/renderer/buffer.h"
#include "engine/renderer/render_data_serializer.h"
#include "engine/renderer/render_target.h"
#include "engine/renderer/renderer.h"
#include "engine/renderer/shader.h"
#include "engine/renderer/texture.h"

namespace vx::gpu {

shared_ptr<Texture> LoadRenderData(Renderer &renderer, const string &name, TypeTag<Texture>) {
	return renderer.LoadTexture(name.c_str(), true);
}

shared_ptr<Shader> LoadRenderData(Renderer &renderer, const string &name, TypeTag<Shader>) {
	return renderer.LoadShader(name.c_str(), true);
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
	registry.GetType(TypeNameOf<shared_ptr<Texture>>())->SetSerializer(new RenderDataSerializer<Texture>(&registry));
	registry.GetType(TypeNameOf<shared_ptr<Shader>>())->SetSerializer(new RenderDataSerializer<Shader>(&registry));
}

} // namespace vx::gpu
