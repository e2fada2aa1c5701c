// Reads the input as a JSON document into the scene's and the render system's reflected objects, as
// a scene document's values reach them: a node, the components (transform, light, camera,
// environment, skybox, object, the post-process effects, the physics bodies, shapes and joints), a render geometry and a render material, from the root and from
// every scope the document names. No renderer or render system exists, so every resource name
// reads as nothing. A value that was read is written again.
#include "engine/document/json_document_writer.h"
#include "engine/reflection/basic_types.h"
#include "engine/geometry/geometry_reflection.h"
#include "engine/reflection/math_types.h"
#include "engine/reflection/serialization.h"
#include "engine/reflection/type_registry.h"
#include "engine/render_system/render_geometry.h"
#include "engine/render_system/render_material.h"
#include "engine/render_system/render_types.h"
#include "engine/renderer/gpu_types.h"
#include "engine/scene/cameras_and_lights/camera.h"
#include "engine/scene/post_process/chromatic_dispersion_post_process.h"
#include "engine/scene/cameras_and_lights/environment.h"
#include "engine/scene/post_process/hsl_post_process.h"
#include "engine/scene/cameras_and_lights/light.h"
#include "engine/scene/nodes/node.h"
#include "engine/scene/rendering/object.h"
#include "engine/scene/physics/collision.h"
#include "engine/scene/physics/joint.h"
#include "engine/scene/physics/rigid_body.h"
#include "engine/scene/post_process/post_process_types.h"
#include "engine/scene/post_process/radial_blur_post_process.h"
#include "engine/scene/scene_types.h"
#include "engine/scene/post_process/sharpen_post_process.h"
#include "engine/scene/cameras_and_lights/skybox.h"
#include "engine/scene/transforms/transform.h"
#include "fuzz/memory_input.h"

#include <cstddef>
#include <cstdint>

namespace {

template <class T> void ReadAndWrite(vx::IDocumentReader &reader, T *object) {
	vx::shared_ptr<T> held(object);
	const vx::Type *type = vx::TypeOf<T>();
	if (!vx::Deserialize(reader, object, type, nullptr, nullptr))
		return;
	vx::JSONDocumentWriter writer;
	vx::Serialize(writer, object, type, nullptr, nullptr);
}

// The physics components as a plug-in makes them: the engine's classes with an aspect, read and
// written through the types registered under their names.
template <class Base> class Made final : public Base {
public:
	const vx::string &GetAspect() const override {
		static const vx::string aspect("Physics");
		return aspect;
	}
};

template <class T> void ReadAndWriteNamed(vx::IDocumentReader &reader, const char *name) {
	vx::shared_ptr<T> held(new Made<T>);
	const vx::Type *type = vx::GetTypeRegistry().FindType(name);
	if (!vx::Deserialize(reader, held.get(), type, nullptr, nullptr))
		return;
	vx::JSONDocumentWriter writer;
	vx::Serialize(writer, held.get(), type, nullptr, nullptr);
}

void ReadPhysicsTypes(vx::IDocumentReader &reader) {
	ReadAndWriteNamed<vx::core::RigidBody>(reader, "vx::core::RigidBody");
	ReadAndWriteNamed<vx::core::BoxCollision>(reader, "vx::core::BoxCollision");
	ReadAndWriteNamed<vx::core::CapsuleCollision>(reader, "vx::core::CapsuleCollision");
	ReadAndWriteNamed<vx::core::SphereCollision>(reader, "vx::core::SphereCollision");
	ReadAndWriteNamed<vx::core::ConvexCollision>(reader, "vx::core::ConvexCollision");
	ReadAndWriteNamed<vx::core::MeshCollision>(reader, "vx::core::MeshCollision");
	ReadAndWriteNamed<vx::core::SphericalJoint>(reader, "vx::core::SphericalJoint");
	ReadAndWriteNamed<vx::core::D6Joint>(reader, "vx::core::D6Joint");
}

void ReadEveryType(vx::IDocumentReader &reader) {
	ReadAndWrite(reader, new vx::core::Node);
	ReadAndWrite(reader, new vx::core::Transform);
	ReadAndWrite(reader, new vx::core::Light);
	ReadAndWrite(reader, new vx::core::Camera);
	ReadAndWrite(reader, new vx::core::Environment);
	ReadAndWrite(reader, new vx::core::Skybox);
	ReadAndWrite(reader, new vx::core::Object);
	ReadAndWrite(reader, new vx::core::SharpenPostProcess);
	ReadAndWrite(reader, new vx::core::RadialBlurPostProcess);
	ReadAndWrite(reader, new vx::core::ChromaticDispersionPostProcess);
	ReadAndWrite(reader, new vx::core::HSLPostProcess);
	ReadAndWrite(reader, new vx::render::Geometry("fuzz"));
	ReadAndWrite(reader, new vx::render::Material(vx::string("fuzz")));
	ReadPhysicsTypes(reader);
}

bool RegisterOnce() {
	vx::TypeRegistry &registry = vx::GetTypeRegistry();
	vx::RegisterBasicTypes(registry);
	vx::RegisterBasicArrayTypes(registry);
	vx::RegisterMathTypes(registry);
	vx::core::RegisterGeometryTypes(registry);
	vx::gpu::RegisterGpuTypes(registry);
	vx::render::RegisterRenderTypes(registry);
	vx::core::RegisterSceneTypes(registry);
	vx::gpu::RegisterGpuResourceSerializers(registry);
	vx::render::RegisterRenderResourceSerializers(registry);
	return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	static const bool registered = RegisterOnce();
	(void)registered;
	return vx::fuzz::FuzzJSONScopes(data, size, ReadEveryType);
}
