#pragma once

// Scene documents for the tests of what reads them: small scenes (nodes with a Transform, an
// optional Instance, links) built for real and saved through the scene's own writer, and the
// process set-up the scene reader needs (types, core component kinds, the document serializers).

#include "engine/reflection/basic_types.h"
#include "engine/reflection/math_types.h"
#include "engine/reflection/type_registry.h"
#include "engine/render_system/render_types.h"
#include "engine/renderer/gpu_types.h"
#include "engine/scene/nodes/component_factory.h"
#include "engine/scene/nodes/core_components.h"
#include "engine/scene/documents/instance.h"
#include "engine/scene/nodes/node.h"
#include "engine/scene/scene.h"
#include "engine/scene/documents/scene_serialization_context.h"
#include "engine/scene/documents/scene_serializer.h"
#include "engine/scene/scene_types.h"
#include "engine/scene/transforms/transform.h"

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace vx::test {

// One node of a document to write.
struct DocumentNode {
	// The key parent refers to; the saved uids are those the scene gives, 1 to n in list order.
	uint32_t uid;
	std::string name;
	Vector3 position = Vector3::Zero;
	// The key of its parent, 0 for none.
	uint32_t parent = 0;
	// An Instance of that path when not empty.
	std::string instance = {};
	bool do_not_instantiate = false;
	// Without a Transform when false.
	bool transform = true;
};

// Builds the scene of those nodes and saves it to the path (the extension picks the form).
inline bool WriteSceneDocument(const char *path, const std::vector<DocumentNode> &entries) {
	shared_ptr<core::Scene> scene(new core::Scene);
	std::map<uint32_t, core::Node *> by_key;
	std::vector<shared_ptr<core::Node>> nodes;
	for (const DocumentNode &entry : entries) {
		auto *node = new core::Node(entry.name.c_str());
		node->SetDoNotInstantiate(entry.do_not_instantiate);
		if (entry.transform)
			node->AddComponent(new core::Transform(entry.position));
		if (!entry.instance.empty()) {
			auto *instance = new core::Instance;
			instance->SetPath(entry.instance.c_str());
			node->AddComponent(instance);
		}
		nodes.emplace_back(node);
		by_key[entry.uid] = node;
	}
	for (size_t i = 0; i < entries.size(); ++i)
		if (entries[i].parent != 0 && nodes[i]->GetTransform() && by_key.count(entries[i].parent))
			nodes[i]->GetTransform()->SetParent(by_key[entries[i].parent]);
	for (const shared_ptr<core::Node> &node : nodes)
		scene->AddNode(node.get());
	scene->Commit();
	scene->WaitCommit(true);
	core::SceneSerializationContext context(nullptr);
	const bool saved = scene->Save(path, &context);
	scene->Dispose();
	return saved;
}

// The types (the scene's and the renderer's and render system's resources its components hold), a component factory with the core kinds and the scene document serializers, for
// the life of the object (the registry is the process's; the serializers stay installed).
class InstalledSceneReader {
public:
	InstalledSceneReader() {
		static std::once_flag once;
		std::call_once(once, [] {
			TypeRegistry &registry = GetTypeRegistry();
			RegisterBasicTypes(registry);
			RegisterMathTypes(registry);
			// In the start-up order: a light's projection texture needs the renderer's types.
			gpu::RegisterGpuTypes(registry);
			render::RegisterRenderTypes(registry);
			core::RegisterSceneTypes(registry);
			gpu::RegisterGpuResourceSerializers(registry);
			render::RegisterRenderResourceSerializers(registry);
		});
		core::RegisterSceneSerializers(GetTypeRegistry());
		previous_factory = core::GetComponentFactory();
		core::RegisterCoreComponents(factory);
		core::SetComponentFactory(&factory);
	}
	~InstalledSceneReader() { core::SetComponentFactory(previous_factory); }
	InstalledSceneReader(const InstalledSceneReader &) = delete;
	InstalledSceneReader &operator=(const InstalledSceneReader &) = delete;

	core::ComponentFactory factory;
	core::ComponentFactory *previous_factory;
};

} // namespace vx::test
