#pragma once

// Scene documents for tests of what reads them before the scene's own reader exists: a writer of
// small "Scene" documents (nodes with a Transform, an optional Instance, document links) and a
// reader installed on the scene's registered type that reads them the way the scene's reader
// does: nodes made in a first pass and recorded by document uid, fields and components in a
// second, each node queued on the scene, then the links.

#include "engine/document/document_factory.h"
#include "engine/document/document_reader.h"
#include "engine/document/document_writer.h"
#include "engine/reflection/basic_types.h"
#include "engine/reflection/math_types.h"
#include "engine/reflection/serialization.h"
#include "engine/reflection/type.h"
#include "engine/reflection/type_registry.h"
#include "engine/reflection/type_serializer.h"
#include "engine/scene/component.h"
#include "engine/scene/component_factory.h"
#include "engine/scene/core_components.h"
#include "engine/scene/instance.h"
#include "engine/scene/node.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_deserialization_context.h"
#include "engine/scene/scene_types.h"
#include "engine/scene/transform.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace vx::test {

// One "Node" scope of a written document.
struct DocumentNode {
	uint32_t uid;
	std::string name;
	Vector3 position = Vector3::Zero;
	// The document uid of its parent, 0 for none.
	uint32_t parent = 0;
	// An Instance of that path when not empty.
	std::string instance = {};
	bool do_not_instantiate = false;
	// Without a Transform when false.
	bool transform = true;
};

inline bool WriteSceneDocument(const char *path, const std::vector<DocumentNode> &nodes,
                               DocumentFormat format = DocumentFormatUnknown) {
	std::unique_ptr<IDocumentWriter> writer(NewDocumentWriter(path, format));
	if (!writer)
		return false;
	const Type *node_type = GetTypeRegistry().FindType("vx::core::Node");
	const Type *transform_type = GetTypeRegistry().FindType("vx::core::Transform");
	const Type *instance_type = GetTypeRegistry().FindType("vx::core::Instance");
	bool written = writer->EnterScope("Scene") && writer->EnterScope("Nodes");
	for (const DocumentNode &entry : nodes) {
		shared_ptr<core::Node> node(new core::Node(entry.name.c_str()));
		node->SetDoNotInstantiate(entry.do_not_instantiate);
		written = written && writer->EnterScope("Node") && writer->WriteUnsignedInt("Uid", entry.uid) &&
		          Serialize(*writer, node.get(), node_type, nullptr, nullptr) && writer->EnterScope("Components");
		if (entry.transform) {
			shared_ptr<core::Transform> transform(new core::Transform(entry.position));
			written = written && writer->EnterScope("vx::core::Transform") &&
			          Serialize(*writer, transform.get(), transform_type, nullptr, nullptr) && writer->ExitScope();
		}
		if (!entry.instance.empty()) {
			shared_ptr<core::Instance> instance(new core::Instance);
			instance->SetPath(entry.instance.c_str());
			written = written && writer->EnterScope("vx::core::Instance") &&
			          Serialize(*writer, instance.get(), instance_type, nullptr, nullptr) && writer->ExitScope();
		}
		written = written && writer->ExitScope() && writer->ExitScope();
	}
	written = written && writer->ExitScope() && writer->EnterScope("NodeHierarchy");
	for (const DocumentNode &entry : nodes)
		if (entry.parent != 0)
			written = written && writer->EnterScope("Link") && writer->WriteUnsignedInt("Node", entry.uid) &&
			          writer->WriteUnsignedInt("Parent", entry.parent) && writer->ExitScope();
	written = written && writer->ExitScope() && writer->ExitScope();
	return written && writer->Save(path);
}

class SceneDocumentReader : public TypeSerializer {
public:
	bool Deserialize(IDocumentReader &reader, void *object, const Type *, DeserializationContext *context,
	                 const char *) override {
		reads.fetch_add(1);
		if (!context || context->GetName() != "SceneDeserializationContext")
			return false;
		auto &scene = *static_cast<core::Scene *>(object);
		auto &loading = static_cast<core::SceneDeserializationContext &>(*context);
		if (!reader.EnterScope("Scene") && !reader.EnterScope("Selection"))
			return false;
		if (reader.EnterScope("Nodes")) {
			ReadNodes(reader, scene, loading, true);
			ReadNodes(reader, scene, loading, false);
			reader.ExitScope();
		}
		if (reader.EnterScope("NodeHierarchy")) {
			ReadLinks(reader, loading);
			reader.ExitScope();
		}
		return reader.ExitScope();
	}
	bool Serialize(IDocumentWriter &, const void *, const Type *, SerializationContext *, const char *) override {
		return false;
	}

	std::atomic<int> reads{0};

private:
	// The uid of a node scope to read, or false for one to skip.
	static bool Wanted(IDocumentReader &reader, const core::SceneDeserializationContext &context, uint32_t &uid) {
		if (reader.GetScopeName() != "Node")
			return false;
		bool skip = false;
		if (context.IsInstantiating() && reader.ReadBool("DoNotInstantiate", skip) && skip)
			return false;
		unsigned int value = 0;
		if (!reader.ReadUnsignedInt("Uid", value))
			return false;
		uid = value;
		return true;
	}

	static void ReadNodes(IDocumentReader &reader, core::Scene &scene, core::SceneDeserializationContext &context,
	                      bool first_pass) {
		if (!reader.EnterFirstChild())
			return;
		do {
			uint32_t uid = 0;
			if (!Wanted(reader, context, uid))
				continue;
			if (first_pass) {
				shared_ptr<core::Node> node(new core::Node);
				context.RecordNode(uid, node.get());
				continue;
			}
			core::Node *node = context.FindNode(uid);
			vx::Deserialize(reader, node, GetTypeRegistry().FindType("vx::core::Node"), &context, nullptr);
			if (reader.EnterScope("Components")) {
				ReadComponents(reader, *node, context);
				reader.ExitScope();
			}
			scene.AddNode(node);
		} while (reader.EnterSibling());
	}

	static void ReadComponents(IDocumentReader &reader, core::Node &node, core::SceneDeserializationContext &context) {
		if (!reader.EnterFirstChild())
			return;
		do {
			const string kind = reader.GetScopeName();
			shared_ptr<core::Component> component(core::GetComponentFactory()->Make(kind.text()));
			if (!component)
				continue;
			vx::Deserialize(reader, component.get(), GetTypeRegistry().FindType(kind.text()), &context, nullptr);
			node.AddComponent(component.get());
		} while (reader.EnterSibling());
	}

	static void ReadLinks(IDocumentReader &reader, core::SceneDeserializationContext &context) {
		if (!reader.EnterFirstChild())
			return;
		do {
			unsigned int child = 0, parent = 0;
			if (!reader.ReadUnsignedInt("Node", child) || !reader.ReadUnsignedInt("Parent", parent))
				continue;
			core::Node *node = context.FindNode(child), *above = context.FindNode(parent);
			if (node && above && node->GetTransform())
				node->GetTransform()->SetParent(above);
		} while (reader.EnterSibling());
	}
};

// The types, a component factory with the core kinds, and the reader installed on the scene's
// type for the life of the object (the registry is the process's).
class InstalledSceneReader {
public:
	InstalledSceneReader() {
		static std::once_flag once;
		std::call_once(once, [] {
			TypeRegistry &registry = GetTypeRegistry();
			RegisterBasicTypes(registry);
			RegisterMathTypes(registry);
			core::RegisterSceneTypes(registry);
		});
		previous_factory = core::GetComponentFactory();
		core::RegisterCoreComponents(factory);
		core::SetComponentFactory(&factory);
		reader = new SceneDocumentReader;
		GetTypeRegistry().GetType("vx::core::Scene")->SetSerializer(reader);
	}
	~InstalledSceneReader() {
		GetTypeRegistry().GetType("vx::core::Scene")->SetSerializer(nullptr);
		core::SetComponentFactory(previous_factory);
	}
	InstalledSceneReader(const InstalledSceneReader &) = delete;
	InstalledSceneReader &operator=(const InstalledSceneReader &) = delete;

	core::ComponentFactory factory;
	core::ComponentFactory *previous_factory;
	// Owned by the scene's type while installed.
	SceneDocumentReader *reader;
};

} // namespace vx::test
