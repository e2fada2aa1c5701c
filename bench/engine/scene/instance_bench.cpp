// A document of N nodes instantiated ten times into one scene against the same document read ten
// times into one scene as a scene load reads it (the reader opened from the path, the document
// read with a context that is not instantiating, the reader dropped), each followed by the commit
// that adds the nodes, at 100, 1,000 and 10,000 nodes. Both go through one scene reader, so the
// ratio shows what instancing adds (chain check, group, links, parenting); the time per node
// must stay flat as N grows.
#include "engine/document/document_factory.h"
#include "engine/document/document_reader.h"
#include "engine/io/filesystem.h"
#include "engine/io/memory_driver.h"
#include "engine/scene/documents/instance.h"
#include "engine/reflection/serialization.h"
#include "engine/scene/nodes/node.h"
#include "engine/scene/scene.h"
#include "engine/scene/documents/scene_deserialization_context.h"
#include "engine/scene/transforms/transform.h"
#include "tests/engine/scene/scene_documents.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace vx;
using core::Node;
using core::Scene;

constexpr int kCopies = 10;

// The document of that many nodes as a binary tree (node i under node i / 2), written once.
std::string Document(int64_t count) {
	static io::Filesystem filesystem;
	static shared_ptr<io::Memory> memory = [] {
		shared_ptr<io::Memory> made(new io::Memory);
		filesystem.Mount(made.get());
		SetFilesystem(&filesystem);
		return made;
	}();
	const std::string path = "tree" + std::to_string(count) + ".bin";
	if (!filesystem.Exists(string(path.c_str()))) {
		std::vector<test::DocumentNode> nodes;
		for (int64_t i = 1; i <= count; ++i)
			nodes.push_back({uint32_t(i), "n" + std::to_string(i), Vector3(float(i), 0, 0), uint32_t(i / 2)});
		test::WriteSceneDocument(path.c_str(), nodes);
	}
	return path;
}

void Instantiate(benchmark::State &state) {
	test::InstalledSceneReader installed;
	const std::string path = Document(state.range(0));
	for (auto _ : state) {
		state.PauseTiming();
		shared_ptr<Scene> scene(new Scene);
		scene->SetupCoreSystemsAndComponents(nullptr);
		for (int i = 0; i < kCopies; ++i) {
			auto *node = new Node("copy");
			node->AddComponent(new core::Transform);
			auto *instance = new core::Instance;
			instance->SetPath(path.c_str());
			node->AddComponent(instance);
			scene->AddNode(node);
		}
		state.ResumeTiming();
		scene->UpdateAndCommitWaitAll();
		state.PauseTiming();
		if (scene->GetNodes().size() != uint32_t(kCopies * (state.range(0) + 1)))
			state.SkipWithError("not every node was instantiated");
		scene->Dispose();
		scene.reset();
		state.ResumeTiming();
	}
	state.SetItemsProcessed(state.iterations() * kCopies * state.range(0));
}

void Load(benchmark::State &state) {
	test::InstalledSceneReader installed;
	const std::string path = Document(state.range(0));
	const Type *scene_type = GetTypeRegistry().FindType("vx::core::Scene");
	for (auto _ : state) {
		state.PauseTiming();
		shared_ptr<Scene> scene(new Scene);
		scene->SetupCoreSystemsAndComponents(nullptr);
		state.ResumeTiming();
		for (int i = 0; i < kCopies; ++i) {
			core::SceneDeserializationContext context(nullptr);
			std::unique_ptr<IDocumentReader> reader(
			    DocumentReaderFromPath(string(path.c_str()), DocumentFormatUnknown));
			Deserialize(*reader, scene.get(), scene_type, &context, nullptr);
		}
		scene->UpdateAndCommitWaitAll();
		state.PauseTiming();
		if (scene->GetNodes().size() != uint32_t(kCopies * state.range(0)))
			state.SkipWithError("not every node was loaded");
		scene->Dispose();
		scene.reset();
		state.ResumeTiming();
	}
	state.SetItemsProcessed(state.iterations() * kCopies * state.range(0));
}

BENCHMARK(Load)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(Instantiate)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace
