#pragma once

#include "engine/foundation/array.h"
#include "engine/foundation/shared_object.h"
#include "engine/foundation/string.h"
#include "engine/reflection/type_name.h"

namespace vx {
class TypeRegistry;
}

namespace vx::render {

class Geometry;
class IRenderable;
class Material;
class RenderSystem;
class SurfaceShader;
struct RenderPass;

constexpr const char *ReflectedTypeName(TypeTag<IRenderable>) { return "vx::render::Renderable"; }
constexpr const char *ReflectedTypeName(TypeTag<RenderSystem>) { return "vx::render::RenderSystem"; }
constexpr const char *ReflectedTypeName(TypeTag<RenderPass>) { return "vx::render::RenderPass"; }
constexpr const char *ReflectedTypeName(TypeTag<SurfaceShader>) { return "vx::render::SurfaceShader"; }
constexpr const char *ReflectedTypeName(TypeTag<Material>) { return "vx::render::Material"; }
constexpr const char *ReflectedTypeName(TypeTag<Geometry>) { return "vx::render::Geometry"; }
constexpr const char *ReflectedTypeName(TypeTag<shared_ptr<Geometry>>) { return "vx::render::sGeometry"; }
constexpr const char *ReflectedTypeName(TypeTag<shared_ptr<Material>>) { return "vx::render::sMaterial"; }
constexpr const char *ReflectedTypeName(TypeTag<shared_ptr<SurfaceShader>>) { return "vx::render::sSurfaceShader"; }

// How a document's geometry, material or surface shader name becomes a resource: through the
// render system's cache; null, with an error, while no render system exists.
shared_ptr<Geometry> LoadRenderData(const string &name, TypeTag<Geometry>);
shared_ptr<Material> LoadRenderData(const string &name, TypeTag<Material>);
shared_ptr<SurfaceShader> LoadRenderData(const string &name, TypeTag<SurfaceShader>);

// Declares the render system's types: the renderable interface, the system, the pass, the shared
// pointers to geometry, materials and surface shaders, and the fields of materials and geometry.
void RegisterRenderTypes(TypeRegistry &registry);
// Makes documents hold geometry, material and surface shader references by name. The surface
// shader of a material is one too: written any other way it would read back as none, and the
// material would fail.
void RegisterRenderResourceSerializers(TypeRegistry &registry);

} // namespace vx::render

namespace vx {
constexpr const char *ReflectedTypeName(TypeTag<array<shared_ptr<render::Material>>>) {
	return "vx::array<vx::render::sMaterial>";
}
} // namespace vx
