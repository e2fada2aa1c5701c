// A binary scene document saved and loaded by the scene against the same document written and read
// by hand with the same document writer and reader, alternated in one run and timed by process CPU
// time (bench/alternating_cpu.h). 1k, 10k and 100k nodes; each node has a Transform (a position and
// a rotation), an Object, and every fourth one a Light (a range and a colour); nine nodes in ten
// hang under a group's first node. The hand writer's file must be the scene's own, byte for byte,
// so that both sides write the same document. The hand reader makes what the scene's read makes:
// the nodes and their components with the document's values, added to a scene, and the links.
// Neither side commits the scene. The files live in memory.
#include "bench/alternating_cpu.h"
#include "engine/document/binary_document_reader.h"
#include "engine/document/binary_document_writer.h"
#include "engine/document/document_factory.h"
#include "engine/document/document_reader.h"
#include "engine/document/document_writer.h"
#include "bench/engine/scene/memory_files.h"
#include "engine/io/filesystem.h"
#include "engine/io/whole_file.h"
#include "engine/scene/cameras_and_lights/light.h"
#include "engine/scene/documents/scene_deserialization_context.h"
#include "engine/scene/rendering/object.h"
#include "tests/engine/scene/scene_documents.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace vx;
using core::Light;
using core::Node;
using core::Scene;
using core::Transform;

constexpr const char *kScenePath = "contest.bin";
constexpr const char *kHandPath = "contest_hand.bin";
constexpr int kGroup = 10;

bool HasLight(int64_t i) { return i % 4 == 0; }

shared_ptr<Scene> MakeScene(int64_t count) {
	shared_ptr<Scene> scene(new Scene);
	std::vector<Node *> nodes;
	for (int64_t i = 0; i < count; ++i) {
		// The dictionary of a binary document holds at most 65,535 strings: names repeat.
		auto *node = new Node(("n" + std::to_string(i % 1000)).c_str());
		node->AddComponent(new Transform(Vector3(float(i), 1, 2), Vector3(0, 0.001f * float(i % 997), 0)));
		node->AddComponent(new core::Object);
		if (HasLight(i)) {
			auto *light = new Light;
			light->SetRange(20.f + float(i % 7));
			light->SetDiffuseColor(Color(0.5f, 0.6f, float(i % 3) * 0.25f, 1.f));
			node->AddComponent(light);
		}
		scene->AddNode(node);
		nodes.push_back(node);
	}
	for (int64_t i = 0; i < count; ++i)
		if (i % kGroup != 0)
			nodes[size_t(i)]->GetTransform()->SetParent(nodes[size_t(i - i % kGroup)]);
	scene->Commit();
	scene->WaitCommit(true);
	return scene;
}

bool WriteVector(IDocumentWriter &writer, const char *name, const Vector3 &v) {
	return writer.EnterScope(name) && writer.WriteFloat("x", v.x) && writer.WriteFloat("y", v.y) &&
	       writer.WriteFloat("z", v.z) && writer.ExitScope();
}

// The scene's document as a C programmer writes it, knowing which values differ from their defaults.
bool SaveByHand(Scene &scene, const char *path) {
	std::unique_ptr<IDocumentWriter> made(NewDocumentWriter(path, DocumentFormatUnknown));
	IDocumentWriter &writer = *made;
	bool written = writer.EnterScope("Scene") && writer.EnterScope("Components") && writer.ExitScope() &&
	               writer.EnterScope("Nodes");
	for (Node *node : scene.GetNodes()) {
		Transform *transform = node->GetTransform();
		written =
		    written && writer.EnterScope("Node") && writer.WriteUnsignedInt("Uid", node->GetUid()) &&
		    writer.WriteString("Name", node->GetName()) && writer.EnterScope("Components") &&
		    writer.EnterScope("vx::core::Transform") && WriteVector(writer, "Position", transform->GetPosition()) &&
		    (transform->GetRotation() == Vector3::Zero || WriteVector(writer, "Rotation", transform->GetRotation())) &&
		    writer.ExitScope() && writer.EnterScope("vx::core::Object") && writer.ExitScope();
		if (auto *light = static_cast<Light *>(node->GetComponent("Light"))) {
			const Color color = light->GetDiffuseColor();
			// A new light's shadow range is 0 where a document's default is 100.
			written = written && writer.EnterScope("vx::core::Light") &&
			          (light->GetShadowRange() == 100.f || writer.WriteFloat("ShadowRange", light->GetShadowRange())) &&
			          writer.WriteFloat("Range", light->GetRange()) && writer.EnterScope("DiffuseColor") &&
			          writer.WriteFloat("r", color.r) && writer.WriteFloat("g", color.g) &&
			          writer.WriteFloat("b", color.b) && writer.ExitScope() && writer.ExitScope();
		}
		written = written && writer.ExitScope() && writer.ExitScope();
	}
	written = written && writer.ExitScope() && writer.EnterScope("NodeHierarchy");
	for (Node *node : scene.GetNodes())
		if (Node *parent = node->GetTransform()->GetParent())
			written = written && writer.EnterScope("Link") && writer.WriteUnsignedInt("Node", node->GetUid()) &&
			          writer.WriteUnsignedInt("Parent", parent->GetUid()) && writer.ExitScope();
	written = written && writer.ExitScope();
	for (const char *part : {"Skeletons", "State"})
		written = written && writer.EnterScope(part) && writer.ExitScope();
	return written && writer.ExitScope() && writer.Save(path);
}

bool ReadVector(IDocumentReader &reader, const char *name, Vector3 &v) {
	if (!reader.EnterScope(name))
		return false;
	reader.ReadFloat("x", v.x);
	reader.ReadFloat("y", v.y);
	reader.ReadFloat("z", v.z);
	return reader.ExitScope();
}

// Reads the document back into the scene: nodes, their components with the document's values, the
// links. Node uids index a plain array.
bool LoadByHand(const char *path, Scene &scene, std::vector<shared_ptr<Node>> &by_uid) {
	BinaryDocumentReader reader;
	if (!reader.Load(path) || !reader.EnterScopeMultiple("Scene/Nodes"))
		return false;
	if (reader.EnterFirstChild()) {
		do {
			unsigned int uid = 0;
			string name;
			reader.ReadUnsignedInt("Uid", uid);
			reader.ReadString("Name", name);
			shared_ptr<Node> node(new Node(name.c_str()));
			if (reader.EnterScope("Components")) {
				if (reader.EnterFirstChild()) {
					do {
						const string kind = reader.GetScopeName();
						if (std::strcmp(kind.c_str(), "vx::core::Transform") == 0) {
							Vector3 position, rotation;
							ReadVector(reader, "Position", position);
							ReadVector(reader, "Rotation", rotation);
							node->AddComponent(new Transform(position, rotation));
						} else if (std::strcmp(kind.c_str(), "vx::core::Object") == 0) {
							node->AddComponent(new core::Object);
						} else if (std::strcmp(kind.c_str(), "vx::core::Light") == 0) {
							auto *light = new Light;
							float range = 0, shadow_range = 100;
							reader.ReadFloat("ShadowRange", shadow_range);
							light->SetShadowRange(shadow_range);
							reader.ReadFloat("Range", range);
							light->SetRange(range);
							if (reader.EnterScope("DiffuseColor")) {
								Color color(0, 0, 0, 1);
								reader.ReadFloat("r", color.r);
								reader.ReadFloat("g", color.g);
								reader.ReadFloat("b", color.b);
								light->SetDiffuseColor(color);
								reader.ExitScope();
							}
							node->AddComponent(light);
						}
					} while (reader.EnterSibling());
				}
				reader.ExitScope();
			}
			if (by_uid.size() <= uid)
				by_uid.resize(size_t(uid) + 1);
			by_uid[uid] = node;
			scene.AddNode(node.get());
		} while (reader.EnterSibling());
	}
	reader.ExitScope();
	if (reader.EnterScope("NodeHierarchy") && reader.EnterFirstChild()) {
		do {
			unsigned int child = 0, parent = 0;
			if (reader.ReadUnsignedInt("Node", child) && reader.ReadUnsignedInt("Parent", parent) &&
			    child < by_uid.size() && parent < by_uid.size() && by_uid[child] && by_uid[parent])
				by_uid[child]->GetTransform()->SetParent(by_uid[parent].get());
		} while (reader.EnterSibling());
	}
	return true;
}

bool SameFiles(const char *a, const char *b) {
	ByteArray bytes[2];
	const char *paths[2] = {a, b};
	for (int k = 0; k < 2; ++k)
		if (io::LoadWholeFile(io::HandleOwner(GetFilesystem()->Open(paths[k])), bytes[k]) != io::LoadOutcome::Loaded)
			return false;
	return bytes[0].size() == bytes[1].size() && std::memcmp(bytes[0].data(), bytes[1].data(), bytes[0].size()) == 0;
}

void BM_SceneDocumentSaveAgainstHand(benchmark::State &state) {
	test::InstalledSceneReader installed;
	bench::MemoryFiles();
	shared_ptr<Scene> scene = MakeScene(state.range(0));
	core::SceneSerializationContext context(nullptr);
	if (!scene->Save(kScenePath, &context) || !SaveByHand(*scene, kHandPath) || !SameFiles(kScenePath, kHandPath)) {
		state.SkipWithError("the hand writer does not write the scene's document");
		return;
	}
	bench::RunContestants(state, {{"hand", [&] { SaveByHand(*scene, kHandPath); }},
	                              {"scene", [&] { scene->Save(kScenePath, &context); }}});
	state.counters["scene_ns_per_node"] = state.counters["scene_cpu_ms"] * 1e6 / double(state.range(0));
	scene->Dispose();
}

void BM_SceneDocumentLoadAgainstHand(benchmark::State &state) {
	test::InstalledSceneReader installed;
	bench::MemoryFiles();
	const int64_t count = state.range(0);
	{
		shared_ptr<Scene> made = MakeScene(count);
		core::SceneSerializationContext context(nullptr);
		if (!made->Save(kScenePath, &context))
			state.SkipWithError("not saved");
		made->Dispose();
	}
	shared_ptr<Scene> loaded;
	std::vector<shared_ptr<Node>> by_uid;
	auto drop = [&] {
		if (loaded)
			loaded->Dispose();
		loaded = new Scene;
		by_uid.clear();
	};
	bool read = true;
	auto hand = [&] {
		read = LoadByHand(kScenePath, *loaded, by_uid) && read;
		by_uid.clear();
	};
	auto scene = [&] {
		core::SceneDeserializationContext context(nullptr);
		read = loaded->Load(kScenePath, &context) && read;
	};
	bench::RunContestants(state, {{"hand", hand, drop}, {"scene", scene, drop}});
	if (!read)
		state.SkipWithError("not read");
	state.counters["scene_ns_per_node"] = state.counters["scene_cpu_ms"] * 1e6 / double(count);
	drop();
	loaded->Dispose();
}

void Sizes(benchmark::internal::Benchmark *run) {
	run->Arg(1000)->Arg(10000)->Arg(100000)->ArgName("nodes")->UseManualTime()->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_SceneDocumentSaveAgainstHand)->Apply(Sizes);
BENCHMARK(BM_SceneDocumentLoadAgainstHand)->Apply(Sizes);

} // namespace
