/*
 * Ties the render types to the reflection registry, so that documents can create them, set their
 * fields and refer to shared resources by name. RegisterRenderTypes declares the types and their
 * properties, and RegisterRenderResourceSerializers gives the three shared pointer types a
 * serializer. The LoadRenderData overloads turn a name back into a resource by way of the
 * process's render system.
 */
#include "engine/render_system/render_types.h"

#include "engine/foundation/format.h"
#include "engine/foundation/log.h"
#include "engine/geometry/geometry.h"
#include "engine/reflection/type_registration.h"
#include "engine/render_system/render_geometry.h"
#include "engine/render_system/render_material.h"
#include "engine/render_system/render_pass.h"
#include "engine/render_system/render_system.h"
#include "engine/render_system/surface_shader.h"
#include "engine/renderer/render_data_serializer.h"

namespace vx::render {
namespace {

// A new pass is the one that stands for no pass: past the last list and the last program slot.
class RenderPassFactory final : public ITypeFactory {
public:
	void *New() const override { return new RenderPass{RenderPass::PassCount, RenderPass::ShaderCount, nullptr}; }
	void Delete(void *value) const override { delete static_cast<RenderPass *>(value); }
	// The destination must already hold a RenderPass, since this assigns to it and does not
	// construct one.
	void Copy(void *destination, const void *source) const override {
		*static_cast<RenderPass *>(destination) = *static_cast<const RenderPass *>(source);
	}
};

using GeometryFlag = BitsetAccessor<Geometry, uint32_t, &Geometry::flags>;

// The process's render system, or null with an error naming what could not be loaded.
RenderSystem *RenderSystemToLoad(const string &name) {
	RenderSystem *system = GetRenderSystem();
	if (system == nullptr)
		error(format("Cannot load '%1': no render system exists").arg(name).c_str());
	return system;
}

} // namespace

// The tag carries no data; it only picks the overload, so that template code can ask for a
// resource by its type. Loading goes through the cache, so two references to one name can share
// one resource.
shared_ptr<Geometry> LoadRenderData(const string &name, TypeTag<Geometry>) {
	RenderSystem *system = RenderSystemToLoad(name);
	return system ? system->LoadGeometry(name.c_str(), true) : nullptr;
}

shared_ptr<Material> LoadRenderData(const string &name, TypeTag<Material>) {
	RenderSystem *system = RenderSystemToLoad(name);
	return system ? system->LoadMaterial(name.c_str(), true) : nullptr;
}

shared_ptr<SurfaceShader> LoadRenderData(const string &name, TypeTag<SurfaceShader>) {
	RenderSystem *system = RenderSystemToLoad(name);
	return system ? system->LoadSurfaceShader(name.c_str(), true) : nullptr;
}

void RegisterRenderTypes(TypeRegistry &registry) {
	ReflectClass<IRenderable>(registry).Base<shared_object>();
	ReflectClass<RenderSystem>(registry).Base<shared_object>();
	// RenderPass is a plain struct without a shared_object base, so it gets a factory and its size
	// directly where the classes around it use ReflectClass.
	registry.GetType(TypeNameOf<RenderPass>())->SetFactory(new RenderPassFactory, sizeof(RenderPass));
	ReflectClass<SurfaceShader>(registry).Base<shared_object>();
	RegisterSharedPtrType<Geometry>(registry);
	RegisterSharedPtrType<Material>(registry);
	RegisterSharedPtrType<SurfaceShader>(registry);
	// Shader goes through the getter and setter, not straight to a field, so that setting it from
	// a document runs the same code as setting it from a program.
	ReflectClass<Material>(registry).Base<shared_object>().Property(
	    "Shader", &Material::GetSurfaceShader, &Material::SetSurfaceShader, shared_ptr<SurfaceShader>());
	RegisterArrayType<shared_ptr<Material>>(registry);
	// LodProxyNull and ShadowProxyNull read as bools but are kept in Geometry::flags, through
	// GeometryFlag. They are separate from the proxy pointers beside them, which may be null in
	// either case.
	ReflectClass<Geometry>(registry)
	    .Base<shared_object>()
	    .Field("LodProxy", &Geometry::LodProxy, shared_ptr<Geometry>())
	    .Field("LodDistance", &Geometry::LodDistance, 100.f)
	    .AccessorProperty<bool>("LodProxyNull", GeometryFlag{core::Geometry::LodProxyNull}, false)
	    .Field("ShadowProxy", &Geometry::ShadowProxy, shared_ptr<Geometry>())
	    .AccessorProperty<bool>("ShadowProxyNull", GeometryFlag{core::Geometry::ShadowProxyNull}, false)
	    .Field("Materials", &Geometry::materials);
}

void RegisterRenderResourceSerializers(TypeRegistry &registry) {
	registry.GetType(TypeNameOf<shared_ptr<Geometry>>())->SetSerializer(new RenderDataSerializer<Geometry>(&registry));
	registry.GetType(TypeNameOf<shared_ptr<Material>>())->SetSerializer(new RenderDataSerializer<Material>(&registry));
	registry.GetType(TypeNameOf<shared_ptr<SurfaceShader>>())
	    ->SetSerializer(new RenderDataSerializer<SurfaceShader>(&registry));
}

} // namespace vx::render
