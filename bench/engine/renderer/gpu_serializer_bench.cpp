// Texture references read from a scene-like document through the GPU resource serializer, with the
// renderer's texture cache warm, beside a yardstick run in the same program: the same number of
// LoadTexture calls by name. Sizes grow by 10 and 100 to show how the cost grows. LoadTexture by
// name also runs up to 10,000 cached names beside a yardstick of the same number of lookups in a
// standard hash map of the names: the cost per name must stay flat as the cache grows.

#include "engine/document/binary_document_reader.h"
#include "engine/document/binary_document_writer.h"
#include "engine/foundation/binary_blob.h"
#include "engine/foundation/format.h"
#include "engine/io/filesystem.h"
#include "engine/io/memory_driver.h"
#include "engine/reflection/basic_types.h"
#include "engine/reflection/serialization.h"
#include "engine/reflection/type_registry.h"
#include "engine/renderer/gpu_types.h"
#include "engine/renderer/renderer.h"
#include "engine/renderer/texture.h"

#include <benchmark/benchmark.h>

#include <string>
#include <unordered_map>
#include <vector>

namespace {

class InertRenderer : public vx::gpu::Renderer {};

const vx::Type *TextureReferenceType() {
	static const vx::Type *type = [] {
		vx::TypeRegistry &registry = vx::GetTypeRegistry();
		vx::RegisterBasicTypes(registry);
		vx::gpu::RegisterGpuTypes(registry);
		vx::gpu::RegisterGpuResourceSerializers(registry);
		return registry.GetType("vx::gpu::sTexture");
	}();
	return type;
}

vx::string TextureName(int64_t i) { return vx::format("textures/t%1.png").arg(int(i)); }

// Memory files for the textures, a renderer whose cache holds each of them, and an NBIN document
// of one "Node" scope per reference holding the name as "Texture".
struct Scene {
	explicit Scene(int64_t count) : memory(new vx::io::Memory), renderer(new InertRenderer) {
		filesystem.Mount(memory.get());
		vx::SetFilesystem(&filesystem);
		vx::BinaryDocumentWriter writer;
		for (int64_t i = 0; i < count; ++i) {
			const vx::string name = TextureName(i);
			filesystem.FileSave(name, "x", 1);
			warm.push_back(renderer->LoadTexture(name.c_str(), true));
			names.push_back(name);
			writer.EnterScope("Node");
			writer.WriteString("Texture", name);
			writer.ExitScope();
		}
		writer.Save(document);
	}
	~Scene() {
		warm.clear();
		renderer->PurgeCache();
		renderer.reset();
		vx::SetFilesystem(nullptr);
	}

	vx::io::Filesystem filesystem;
	vx::shared_ptr<vx::io::Memory> memory;
	vx::shared_ptr<InertRenderer> renderer;
	std::vector<vx::shared_ptr<vx::gpu::Texture>> warm;
	std::vector<vx::string> names;
	vx::BinaryBlob document;
};

void ReadReferences(benchmark::State &state) {
	vx::gpu::RendererSignals signals;
	vx::gpu::SetRendererSignals(&signals);
	const vx::Type *type = TextureReferenceType();
	{
		Scene scene(state.range(0));
		std::vector<vx::shared_ptr<vx::gpu::Texture>> read(size_t(state.range(0)));
		for (auto _ : state) {
			vx::BinaryDocumentReader reader;
			reader.Load(scene.document);
			size_t i = 0;
			for (bool in = reader.EnterFirstChild(); in; in = reader.EnterSibling())
				vx::Deserialize(reader, &read[i++], type, nullptr, "Texture");
			benchmark::DoNotOptimize(read.data());
		}
		state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
	}
	vx::gpu::SetRendererSignals(nullptr);
}

void LoadTextureByName(benchmark::State &state) {
	vx::gpu::RendererSignals signals;
	vx::gpu::SetRendererSignals(&signals);
	{
		Scene scene(state.range(0));
		std::vector<vx::shared_ptr<vx::gpu::Texture>> read(size_t(state.range(0)));
		for (auto _ : state) {
			for (size_t i = 0; i < scene.names.size(); ++i)
				read[i] = scene.renderer->LoadTexture(scene.names[i].c_str(), true);
			benchmark::DoNotOptimize(read.data());
		}
		state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
	}
	vx::gpu::SetRendererSignals(nullptr);
}

// The yardstick: each name looked up once in a hash map from the names to the cached textures.
void HashMapByName(benchmark::State &state) {
	vx::gpu::RendererSignals signals;
	vx::gpu::SetRendererSignals(&signals);
	{
		Scene scene(state.range(0));
		std::unordered_map<std::string, vx::shared_ptr<vx::gpu::Texture>> map;
		for (size_t i = 0; i < scene.names.size(); ++i)
			map.emplace(scene.names[i].text(), scene.warm[i]);
		std::vector<vx::shared_ptr<vx::gpu::Texture>> read(size_t(state.range(0)));
		for (auto _ : state) {
			for (size_t i = 0; i < scene.names.size(); ++i)
				read[i] = map.find(scene.names[i].text())->second;
			benchmark::DoNotOptimize(read.data());
		}
		state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
	}
	vx::gpu::SetRendererSignals(nullptr);
}

} // namespace

BENCHMARK(ReadReferences)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(LoadTextureByName)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(HashMapByName)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
