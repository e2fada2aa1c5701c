// Saving and loading a scene of N nodes, each with a Transform at its own position and an Object,
// as NBIN and as JSON, at 1,000, 10,000 and 100,000 nodes, against the same scopes and keys written
// and read by hand with the same document writer and reader in the same run. The files live in
// memory; each side includes the file's save or load. The load is the document read that queues
// the scene's changes; the hand-written read takes the same values into plain records. The time
// per node must stay flat as N grows. Node names repeat every 1,000 nodes.
#include "engine/document/document_factory.h"
#include "engine/document/document_reader.h"
#include "engine/document/document_writer.h"
#include "bench/engine/scene/memory_files.h"
#include "engine/io/filesystem.h"
#include "engine/reflection/serialization.h"
#include "engine/scene/rendering/object.h"
#include "engine/scene/documents/scene_deserialization_context.h"
#include "tests/engine/scene/scene_documents.h"

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace vx;
using core::Node;
using core::Scene;

const char *Path(bool binary) { return binary ? "scene.bin" : "scene.json"; }

// The scene of that many nodes, made once per size and kept.
Scene &SceneOf(int64_t count) {
	static std::map<int64_t, shared_ptr<Scene>> made;
	shared_ptr<Scene> &scene = made[count];
	if (!scene) {
		scene = new Scene;
		for (int64_t i = 0; i < count; ++i) {
			// NBIN keeps every distinct string in a dictionary of at most 65,535 entries: the names
			// repeat so that the largest scene fits.
			auto *node = new Node(("n" + std::to_string(i % 1000)).c_str());
			node->AddComponent(new core::Transform(Vector3(float(i), 1, 2)));
			node->AddComponent(new core::Object);
			scene->AddNode(node);
		}
		scene->Commit();
		scene->WaitCommit(true);
	}
	return *scene;
}

bool SaveByHand(const Scene &scene, const char *path) {
	std::unique_ptr<IDocumentWriter> writer(NewDocumentWriter(path, DocumentFormatUnknown));
	bool written = writer->EnterScope("Scene") && writer->EnterScope("Components") && writer->ExitScope() &&
	               writer->EnterScope("Nodes");
	for (Node *node : scene.GetNodes()) {
		const Vector3 position = node->GetTransform()->GetPosition();
		written = written && writer->EnterScope("Node") && writer->WriteUnsignedInt("Uid", node->GetUid()) &&
		          writer->WriteString("Name", node->GetName()) && writer->EnterScope("Components") &&
		          writer->EnterScope("vx::core::Transform") && writer->EnterScope("Position") &&
		          writer->WriteFloat("x", position.x) && writer->WriteFloat("y", position.y) &&
		          writer->WriteFloat("z", position.z) && writer->ExitScope() && writer->ExitScope() &&
		          writer->EnterScope("vx::core::Object") && writer->ExitScope() && writer->ExitScope() &&
		          writer->ExitScope();
	}
	written = written && writer->ExitScope();
	for (const char *part : {"NodeHierarchy", "Skeletons", "State"})
		written = written && writer->EnterScope(part) && writer->ExitScope();
	return written && writer->ExitScope() && writer->Save(path);
}

struct NodeRecord {
	unsigned int uid = 0;
	string name;
	Vector3 position;
};

bool LoadByHand(const char *path, std::vector<NodeRecord> &records) {
	std::unique_ptr<IDocumentReader> reader(DocumentReaderFromPath(path, DocumentFormatUnknown));
	if (!reader || !reader->EnterScopeMultiple("Scene/Nodes") || !reader->EnterFirstChild())
		return false;
	do {
		NodeRecord record;
		reader->ReadUnsignedInt("Uid", record.uid);
		reader->ReadString("Name", record.name);
		if (reader->EnterScopeMultiple("Components/vx::core::Transform/Position")) {
			reader->ReadFloat("x", record.position.x);
			reader->ReadFloat("y", record.position.y);
			reader->ReadFloat("z", record.position.z);
			reader->ExitScopeMultiple(3);
		}
		records.push_back(record);
	} while (reader->EnterSibling());
	return true;
}

void Save(benchmark::State &state, bool binary, bool by_hand) {
	test::InstalledSceneReader installed;
	bench::MemoryFiles();
	Scene &scene = SceneOf(state.range(0));
	core::SceneSerializationContext context(nullptr);
	for (auto _ : state)
		if (!(by_hand ? SaveByHand(scene, Path(binary)) : scene.Save(Path(binary), &context)))
			state.SkipWithError("not saved");
	state.SetItemsProcessed(state.iterations() * state.range(0));
}

void Load(benchmark::State &state, bool binary, bool by_hand) {
	test::InstalledSceneReader installed;
	bench::MemoryFiles();
	core::SceneSerializationContext save(nullptr);
	if (!SceneOf(state.range(0)).Save(Path(binary), &save))
		state.SkipWithError("not saved");
	for (auto _ : state) {
		if (by_hand) {
			std::vector<NodeRecord> records;
			if (!LoadByHand(Path(binary), records) || records.size() != size_t(state.range(0)))
				state.SkipWithError("not read");
			state.PauseTiming();
			records.clear();
			state.ResumeTiming();
			continue;
		}
		shared_ptr<Scene> scene(new Scene);
		{
			core::SceneDeserializationContext context(nullptr);
			if (!scene->Load(Path(binary), &context))
				state.SkipWithError("not loaded");
			state.PauseTiming();
		}
		scene->Dispose();
		scene.reset();
		state.ResumeTiming();
	}
	state.SetItemsProcessed(state.iterations() * state.range(0));
}

void SaveNbin(benchmark::State &state) { Save(state, true, false); }
void SaveNbinByHand(benchmark::State &state) { Save(state, true, true); }
void SaveJson(benchmark::State &state) { Save(state, false, false); }
void SaveJsonByHand(benchmark::State &state) { Save(state, false, true); }
void LoadNbin(benchmark::State &state) { Load(state, true, false); }
void LoadNbinByHand(benchmark::State &state) { Load(state, true, true); }
void LoadJson(benchmark::State &state) { Load(state, false, false); }
void LoadJsonByHand(benchmark::State &state) { Load(state, false, true); }

void Sizes(benchmark::internal::Benchmark *run) {
	run->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
}

BENCHMARK(SaveNbin)->Apply(Sizes);
BENCHMARK(SaveNbinByHand)->Apply(Sizes);
BENCHMARK(SaveJson)->Apply(Sizes);
BENCHMARK(SaveJsonByHand)->Apply(Sizes);
BENCHMARK(LoadNbin)->Apply(Sizes);
BENCHMARK(LoadNbinByHand)->Apply(Sizes);
BENCHMARK(LoadJson)->Apply(Sizes);
BENCHMARK(LoadJsonByHand)->Apply(Sizes);

} // namespace
