#include "engine/plus/plus.h"

#include "engine/geometry/geometry.h"
#include "engine/math/vector3.h"
#include "engine/scene/cameras_and_lights/camera.h"
#include "engine/scene/cameras_and_lights/environment.h"
#include "engine/scene/nodes/node.h"
#include "engine/scene/rendering/object.h"
#include "engine/scene/physics/physic_system_plugin.h"
#include "engine/scene/physics/collision.h"
#include "engine/scene/physics/physic_system.h"
#include "engine/scene/physics/rigid_body.h"
#include "engine/scene/scene.h"
#include "engine/scene_script/lua_system.h"
#include "engine/scene_script/script_engine_env.h"
#include "engine/scene/transforms/transform.h"

namespace vx {

namespace {

// A free node of that name with a Transform at index 0 placed at the world matrix: both are free,
// so the matrix is decomposed at once.
core::Node *NewPlacedNode(const char *name, const Matrix4 &world) {
	auto *node = new core::Node(name);
	auto *transform = new core::Transform;
	transform->SetWorld(world);
	node->AddComponent(transform);
	return node;
}

// Adds the component to the free node, then the node to the scene (inserted at its next commit).
core::Node *AddToScene(core::Scene &scene, core::Node *node, core::Component *component) {
	if (component)
		node->AddComponent(component);
	scene.AddNode(node);
	return node;
}

// The render geometry of a generated mesh, shared through the render system's cache by the mesh's
// name. The mesh is released here: without a render system (or when it could not be generated)
// nothing else ever holds it.
render::sGeometry RenderGeometryOf(core::Geometry *generated) {
	shared_ptr<core::Geometry> mesh(generated);
	render::RenderSystem *render_system = GetRenderSystem();
	if (!mesh || !render_system)
		return nullptr;
	return render_system->CreateGeometry(mesh.get(), true);
}

core::Node *AddMeshNode(core::Scene &scene, const char *name, const Matrix4 &world, core::Geometry *mesh) {
	core::Node *node = NewPlacedNode(name, world);
	auto *object = new core::Object;
	object->SetGeometry(RenderGeometryOf(mesh));
	return AddToScene(scene, node, object);
}

// The body and its shape, queued behind the node's insertion; the shape is configured while free.
template <class Shape, class Configure>
void AddPhysics(core::Node *node, core::Component **body_out, Shape *(*make_shape)(), Configure configure) {
	core::RigidBody *body = core::MakeRigidBody();
	if (body_out)
		*body_out = body;
	if (!body)
		return;
	node->AddComponent(body);
	Shape *shape = make_shape();
	if (!shape)
		return;
	configure(*shape);
	node->AddComponent(shape);
}

} // namespace

core::Scene *Plus::NewScene(bool use_physics, bool use_lua) {
	auto *scene = new core::Scene;
	render::RenderSystem *render_system = GetRenderSystem();
	scene->SetupCoreSystemsAndComponents(render_system);
	if (use_physics)
		scene->AddSystem(core::MakePhysicSystem());
	if (use_lua) {
		// Fronts of their own, separate from the ones this object keeps; each only when its
		// object exists now.
		gpu::Renderer *renderer = GetRenderer();
		audio::Mixer *mixer_now = audio::g_mixer.load();
		render::sRenderSystemAsync render_front(render_system ? new render::RenderSystemAsync(render_system) : nullptr);
		shared_ptr<gpu::RendererAsync> renderer_front(renderer ? new gpu::RendererAsync(renderer, 0) : nullptr);
		audio::sMixerAsync mixer_front(mixer_now ? new audio::MixerAsync(mixer_now, 1) : nullptr);
		shared_ptr<core::ScriptEngineEnv> env(
		    new core::ScriptEngineEnv(render_front.get(), renderer_front.get(), mixer_front.get()));
		auto *lua_system = new script::LuaSystem(env.get());
		lua_system->SetExecutionContext(core::ScriptContextStandalone);
		// A machine that fails to open says why in the log; the system is added all the same.
		lua_system->Open();
		scene->AddSystem(lua_system);
	}
	return scene;
}

void Plus::UpdateScene(core::Scene *scene, time dt) {
	if (!scene)
		return;
	scene->Update(dt);
	scene->WaitUpdate(true);
	scene->Commit();
	scene->WaitCommit(true);
}

core::Node *Plus::AddDummy(core::Scene *scene, Matrix4 world) {
	if (!scene)
		return nullptr;
	return AddToScene(*scene, NewPlacedNode("Dummy", world), nullptr);
}

core::Node *Plus::AddCamera(core::Scene *scene, Matrix4 world, bool orthographic, bool make_current) {
	if (!scene)
		return nullptr;
	auto *camera = new core::Camera;
	camera->SetOrthographic(orthographic);
	core::Node *node = AddToScene(*scene, NewPlacedNode("Camera", world), camera);
	// Queued behind the insertion: the camera is current from the same commit.
	if (make_current)
		scene->SetCurrentCamera(node);
	return node;
}

core::Node *Plus::AddLight(core::Scene *scene, Matrix4 world, core::Light::Model model, float range, bool shadow,
                           Color diffuse, Color specular) {
	if (!scene)
		return nullptr;
	auto *light = new core::Light;
	light->SetModel(model);
	light->SetRange(range);
	light->SetDiffuseColor(diffuse);
	light->SetSpecularColor(specular);
	light->SetSpecularIntensity(1.f);
	light->SetShadow(shadow ? core::Light::Shadow_Map : core::Light::Shadow_None);
	light->SetShadowRange(range);
	return AddToScene(*scene, NewPlacedNode("Light", world), light);
}

core::Node *Plus::AddObject(core::Scene *scene, render::Geometry *geometry, Matrix4 world) {
	if (!scene)
		return nullptr;
	auto *object = new core::Object;
	object->SetGeometry(geometry);
	return AddToScene(*scene, NewPlacedNode("Object", world), object);
}

core::Node *Plus::AddGeometry(core::Scene *scene, const char *path, Matrix4 world) {
	if (!scene)
		return nullptr;
	render::RenderSystem *render_system = GetRenderSystem();
	render::sGeometry geometry = render_system && path ? render_system->LoadGeometry(path, true) : nullptr;
	return AddObject(scene, geometry.get(), world);
}

core::Node *Plus::AddPlane(core::Scene *scene, Matrix4 world, float width, float depth, const char *material) {
	if (!scene)
		return nullptr;
	return AddMeshNode(*scene, "Plane", world, CreatePlane(width, depth, 1, material, nullptr));
}

core::Node *Plus::AddCube(core::Scene *scene, Matrix4 world, float width, float height, float depth,
                          const char *material) {
	if (!scene)
		return nullptr;
	return AddMeshNode(*scene, "Cube", world, CreateCube(width, height, depth, material, nullptr));
}

core::Node *Plus::AddSphere(core::Scene *scene, Matrix4 world, float radius, int rings, int slices,
                            const char *material) {
	if (!scene)
		return nullptr;
	return AddMeshNode(*scene, "Sphere", world, CreateSphere(radius, rings, slices, material, nullptr));
}

core::Node *Plus::AddGeometryFromHeightmap(core::Scene *scene, Matrix4 world, int width, int height,
                                           const array<float> &heights, float scale, const char *material) {
	if (!scene)
		return nullptr;
	return AddMeshNode(*scene, "GeoFromHeightmap", world,
	                   CreateGeometryFromHeightmap(width, height, heights, scale, material, nullptr));
}

core::Environment *Plus::AddEnvironment(core::Scene *scene, Color background, Color ambient, Color fog, float fog_near,
                                        float fog_far) {
	if (!scene)
		return nullptr;
	auto *environment = new core::Environment;
	environment->SetBackgroundColor(background);
	environment->SetAmbientColor(ambient);
	environment->SetFogColor(fog);
	environment->SetFogNear(fog_near);
	environment->SetFogFar(fog_far);
	scene->AddComponent(environment, -1);
	return environment;
}

core::Node *Plus::AddPhysicCube(core::Component **body, core::Scene *scene, Matrix4 world, float width, float height,
                                float depth, float mass, const char *material) {
	if (!scene)
		return nullptr;
	core::Node *node = AddCube(scene, world, width, height, depth, material);
	AddPhysics(node, body, &core::MakeBoxCollision, [&](core::BoxCollision &box) {
		box.SetMass(mass);
		box.SetDimensions(Vector3(width, height, depth));
	});
	return node;
}

core::Node *Plus::AddPhysicPlane(core::Component **body, core::Scene *scene, Matrix4 world, float width, float depth,
                                 float mass, const char *material) {
	if (!scene)
		return nullptr;
	core::Node *node = AddPlane(scene, world, width, depth, material);
	AddPhysics(node, body, &core::MakeBoxCollision, [&](core::BoxCollision &box) {
		// A box one unit thick whose top face lies in the plane.
		box.SetMatrix(Matrix4::TranslationMatrix(Vector3(0, -0.5f, 0)));
		box.SetMass(mass);
		box.SetDimensions(Vector3(width, 1, depth));
	});
	return node;
}

core::Node *Plus::AddPhysicSphere(core::Component **body, core::Scene *scene, Matrix4 world, float radius, int rings,
                                  int slices, float mass, const char *material) {
	if (!scene)
		return nullptr;
	core::Node *node = AddSphere(scene, world, radius, rings, slices, material);
	AddPhysics(node, body, &core::MakeSphereCollision, [&](core::SphereCollision &sphere) {
		sphere.SetMass(mass);
		sphere.SetRadius(radius);
	});
	return node;
}

} // namespace vx
