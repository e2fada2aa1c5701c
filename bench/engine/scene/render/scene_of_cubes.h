#pragma once

// A scene of cubes sharing the benchmark rig's cube as one render geometry, on a grid 40 wide and
// 25 high, each a little farther than the one before, before a camera at the origin; the
// renderable system draws at once. Committed once made.

#include "bench/engine/render_system/cube_rig.h"
#include "engine/scene/cameras_and_lights/camera.h"
#include "engine/scene/cameras_and_lights/camera_system.h"
#include "engine/scene/nodes/node.h"
#include "engine/scene/rendering/object.h"
#include "engine/scene/rendering/renderable_system.h"
#include "engine/scene/scene.h"
#include "engine/scene/transforms/transform.h"
#include "engine/scene/transforms/transform_system.h"

namespace vx::test {

// The rig's cube as a render geometry: one display list of the first material.
inline render::sGeometry CubeGeometry(CubeRig &rig) {
	render::sGeometry geometry(new render::Geometry("bench cube"));
	geometry->bounds = MinMax(Vector3(-1, -1, -1), Vector3(1, 1, 1));
	geometry->materials.resize(1);
	geometry->materials[0] = rig.materials[0];
	geometry->display_lists.resize(1);
	render::DisplayList &list = geometry->display_lists[0];
	list.index_count = 36;
	list.index_buffer = rig.index_buffer;
	list.vertex_buffer = rig.vertex_buffer;
	list.vertex_layout = rig.layout;
	list.bounds = geometry->bounds;
	list.material = rig.materials[0];
	geometry->SetReady();
	return geometry;
}

struct SceneOfCubes {
	shared_ptr<core::Scene> scene;
	shared_ptr<core::Node> eye;
	shared_ptr<core::Camera> camera;
	shared_array_list<render::IRenderable *> renderables;

	// The cubes' scale applies to the rig's cube of side 2; the grid's cells are 1 apart.
	SceneOfCubes(CubeRig &rig, int count, float zoom_factor = 0.5f, float scale = 0.2f) : scene(new core::Scene) {
		scene->AddSystem(shared_ptr<core::SceneSystem>(new core::TransformSystem));
		scene->AddSystem(shared_ptr<core::SceneSystem>(new core::CameraSystem));
		scene->AddSystem(shared_ptr<core::SceneSystem>(new core::RenderableSystem(rig.rig.system.get(), false)));
		const render::sGeometry cube = CubeGeometry(rig);
		eye = new core::Node("eye");
		eye->AddComponent(new core::Transform);
		camera = new core::Camera;
		camera->SetZoomFactor(zoom_factor);
		eye->AddComponent(camera.get());
		scene->AddNode(eye.get());
		scene->SetCurrentCamera(eye.get());
		for (int i = 0; i < count; ++i) {
			shared_ptr<core::Node> node(new core::Node);
			node->AddComponent(
			    new core::Transform(Vector3(float(i % 40) - 20, float(i / 40 % 25) - 12, 30 + float(i) * 0.01f),
			                        Vector3(0, 0, 0), Vector3(scale, scale, scale)));
			auto *object = new core::Object;
			object->SetGeometry(cube);
			node->AddComponent(object);
			renderables.push_back(object->GetRenderable());
			scene->AddNode(node.get());
		}
		scene->UpdateAndCommitWaitAll();
	}
	~SceneOfCubes() { scene->Dispose(); }
};

} // namespace vx::test
