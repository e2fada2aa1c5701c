// Scenes of 100, 1,000 and 10,000 running logic scripts with 4 float parameters each, saved to and
// loaded from JSON and NBIN files, against writing and reading the same scopes and keys by hand
// with the document writer and reader, in the same run. The time per script must stay flat. The
// save also reports the share of its time spent taking and releasing the scripts' machine locks
// (one per parameter) with an idle system ("lock_share"), from the same locks timed alone.
#include "binding/runtime/script_value_conversion.h"
#include "binding/vx_module.h"
#include "engine/document/document_factory.h"
#include "engine/navigation/navigation_registration.h"
#include "engine/scene_script/script_types.h"
#include "engine/document/document_reader.h"
#include "engine/document/document_writer.h"
#include "engine/io/filesystem.h"
#include "engine/io/memory_driver.h"
#include "engine/reflection/basic_types.h"
#include "engine/reflection/math_types.h"
#include "engine/reflection/type_registry.h"
#include "engine/render_system/render_types.h"
#include "engine/scene/nodes/component_factory.h"
#include "engine/scene/nodes/core_components.h"
#include "engine/scene/nodes/node.h"
#include "engine/scene/scene.h"
#include "engine/scene/documents/scene_deserialization_context.h"
#include "engine/scene/documents/scene_serialization_context.h"
#include "engine/scene/documents/scene_serializer.h"
#include "engine/scene/scene_types.h"
#include "engine/scene_script/lua_system.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

namespace {

using vx::shared_ptr;

const char *const kNames[4] = {"a", "b", "c", "d"};

// Registers everything a scene with scripts needs, then hands the engine pointers to its own
// factory and filesystem, so the object has to outlive every scene made afterwards.
struct Setup {
	vx::io::Filesystem filesystem;
	shared_ptr<vx::io::Memory> folder{new vx::io::Memory};
	vx::core::ComponentFactory factory;
	Setup() {
		vx::TypeRegistry &registry = vx::GetTypeRegistry();
		vx::RegisterBasicTypes(registry);
		vx::RegisterMathTypes(registry);
		vx::render::RegisterRenderTypes(registry);
		vx::core::RegisterSceneTypes(registry);
		vx::core::RegisterSceneScriptTypes(registry);
		vx::core::RegisterNavigationTypes(registry);
		vx::render::RegisterRenderResourceSerializers(registry);
		vx::core::RegisterSceneSerializers(registry);
		vx::core::RegisterSceneScriptSerializers(registry);
		vx::core::RegisterCoreComponents(factory);
		vx::core::RegisterSceneScriptComponents(factory);
		vx::core::RegisterNavigationComponents(factory);
		vx::core::SetComponentFactory(&factory);
		vx::script::InstallScriptValueConversion();
		vx::script::LuaSystem::SetModuleBinder(vx::script::BindEngineModule);
		vx::SetFilesystem(&filesystem);
		// Paths starting with "bench/" now resolve to memory, so no disk time enters the figures.
		// The mount has to come before the FileSave below, which writes the script through it.
		filesystem.Mount(folder.get(), "bench/");
		const std::string source = "a = 1.5 --> float\nb = 2.5 --> float\nc = 3.5 --> float\nd = 4.5 --> float\n";
		filesystem.FileSave(vx::string("bench/p.lua"), source.data(), source.size());
	}
};

// Built on the first call and never deleted: the engine keeps the pointers set in the constructor,
// and they must stay valid until the process ends. Later calls cost nothing and register nothing
// twice.
Setup &GetSetup() {
	static Setup *setup = new Setup;
	return *setup;
}

// A scene of count nodes, each with a running script of 4 float parameters, on one machine.
struct ScriptScene {
	shared_ptr<vx::core::Scene> scene{new vx::core::Scene};
	shared_ptr<vx::script::LuaSystem> system{new vx::script::LuaSystem(nullptr, 1)};
	explicit ScriptScene(int count) {
		// The system is opened and added to the scene before the nodes, so that it is in place
		// when Start commits them.
		system->Open();
		scene->AddSystem(system.get());
		for (int i = 0; i < count; ++i) {
			shared_ptr<vx::core::Node> node(new vx::core::Node(("n" + std::to_string(i)).c_str()));
			node->AddComponent(new vx::core::LogicScript("bench/p.lua"));
			scene->AddNode(node.get());
		}
		Start();
	}
	// Takes the scripts that are pending once the commit has finished and instantiates them here,
	// on the calling thread. The machine is locked once around the whole loop, as all scripts
	// share context 0.
	void Start() {
		scene->Commit();
		scene->WaitCommit();
		vx::script::LuaVM &vm = system->GetLogicContext(0).machine;
		vm.Lock();
		for (const auto &pending : system->TakeSystemPending())
			vx::script::LuaSystem::InstantiateScript(*system, vm, pending.component.get(), 0);
		vm.Unlock();
	}
	~ScriptScene() {
		// The scene goes first, while the machine its scripts live on is still open; only then is
		// the system closed.
		scene->Dispose();
		system->Close();
	}
};

// The path is all that tells the two forms apart: the hand-written benchmarks pass
// DocumentFormatUnknown with it.
const char *PathOf(int64_t form) { return form == 0 ? "bench/scene.json" : "bench/scene.bin"; }

// The library multiplies the value by the iterations, divides by the time and inverts the result.
// With 1,000 scripts and 10 iterations in 0.05 s: 0.001 * 10 / 0.05 = 0.2, inverted 5, the
// microseconds per script.
void PerScript(benchmark::State &state, int count) {
	state.counters["us_per_script"] = benchmark::Counter(
	    double(count) * 1e-6, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_SaveScriptScene(benchmark::State &state) {
	GetSetup();
	const int count = int(state.range(0));
	const char *path = PathOf(state.range(1));
	ScriptScene scripted(count);
	vx::core::SceneSerializationContext context(nullptr);
	double saving = 0;
	for (auto _ : state) {
		// Timed by hand as well, because lock_share needs the mean time of one save as a number
		// inside this function.
		const auto start = std::chrono::steady_clock::now();
		if (!scripted.scene->Save(path, &context))
			state.SkipWithError("save failed");
		saving += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
	}
	// The same locks alone: one per parameter, through the script's own path.
	vx::script::LuaVM &vm = scripted.system->GetLogicContext(0).machine;
	// One round is short, so the mean of 20 is taken. The loop runs after the measured one and
	// adds nothing to the save's own time.
	const int rounds = 20;
	const auto start = std::chrono::steady_clock::now();
	for (int r = 0; r < rounds; ++r)
		for (int i = 0; i < count * 4; ++i) {
			// Release only what was taken: the unlock depends on the lock call having returned
			// true.
			if (scripted.system->LockMachineForScript(vm))
				scripted.system->UnlockMachine(vm);
		}
	const double locking = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / rounds;
	// Time of one round of locks over the mean time of one save. With 0.4 ms a round and 10 saves
	// in 80 ms, 0.4 / 8 gives 0.05.
	state.counters["lock_share"] = locking / (saving / double(state.iterations()));
	PerScript(state, count);
}

// The yardstick: the same scopes and keys written by hand, values from memory.
void BM_HandWrittenSave(benchmark::State &state) {
	GetSetup();
	const int count = int(state.range(0));
	const char *path = PathOf(state.range(1));
	// Made before the loop so that the yardstick pays for writing and not for building these
	// strings; the node names are still built for each node.
	const vx::string float_type("float"), script_path("bench/p.lua");
	const vx::string names[4] = {vx::string("a"), vx::string("b"), vx::string("c"), vx::string("d")};
	for (auto _ : state) {
		std::unique_ptr<vx::IDocumentWriter> writer(vx::NewDocumentWriter(vx::string(path), vx::DocumentFormatUnknown));
		// Every call is chained through ok, so the first failure stops all further writing and is
		// reported once at the end.
		bool ok = writer->EnterScope("Scene") && writer->EnterScope("Nodes");
		for (int i = 0; i < count && ok; ++i) {
			// Opens five scopes for each node: Node, Components, LogicScript, Script and
			// Parameters. The five ExitScope calls after the parameter loop must match them, or
			// the next node would land inside this one.
			ok = writer->EnterScope("Node") && writer->WriteUnsignedInt("Uid", unsigned(i + 1)) &&
			     writer->WriteString("Name", vx::string(("n" + std::to_string(i)).c_str())) &&
			     writer->EnterScope("Components") && writer->EnterScope("vx::core::LogicScript") &&
			     writer->EnterScope("vx::core::Script") && writer->WriteString("Path", script_path) &&
			     writer->EnterScope("Parameters");
			// Gives 1.5, 2.5, 3.5 and 4.5, the values the script file sets.
			for (int p = 0; p < 4 && ok; ++p)
				ok = writer->EnterScope("Parameter") && writer->WriteString("Name", names[p]) &&
				     writer->WriteString("Type", float_type) && writer->WriteFloat("Value", 1.5f + float(p)) &&
				     writer->ExitScope();
			ok = ok && writer->ExitScope() && writer->ExitScope() && writer->ExitScope() && writer->ExitScope() &&
			     writer->ExitScope();
		}
		// Leaves Nodes and Scene, then writes the file, so the cost of Save is measured too.
		ok = ok && writer->ExitScope() && writer->ExitScope() && writer->Save(path);
		if (!ok)
			state.SkipWithError("hand save failed");
	}
	PerScript(state, count);
}

// The file of a scene of count running scripts, in the form asked.
const char *SavedScene(int count, int64_t form) {
	GetSetup();
	const char *path = PathOf(form);
	ScriptScene scripted(count);
	vx::core::SceneSerializationContext context(nullptr);
	scripted.scene->Save(path, &context);
	return path;
}

void BM_LoadScriptScene(benchmark::State &state) {
	const int count = int(state.range(0));
	const char *path = SavedScene(count, state.range(1));
	for (auto _ : state) {
		// No LuaSystem is added to this scene, so the time covers reading and committing, not
		// instantiating scripts.
		shared_ptr<vx::core::Scene> scene(new vx::core::Scene);
		vx::core::SceneDeserializationContext context(nullptr);
		if (!scene->Load(path, &context))
			state.SkipWithError("load failed");
		scene->Commit();
		scene->WaitCommit();
		// Tearing down is left out of the time. The reset belongs inside the pause, as the scene
		// would otherwise be destroyed at the end of the body with the clock running.
		state.PauseTiming();
		scene->Dispose();
		scene.reset();
		state.ResumeTiming();
	}
	PerScript(state, count);
}

// The yardstick: the file of the same scene read by hand, each parameter's name, type and value.
void BM_HandReadLoad(benchmark::State &state) {
	const int count = int(state.range(0));
	const char *path = SavedScene(count, state.range(1));
	for (auto _ : state) {
		std::unique_ptr<vx::IDocumentReader> reader(
		    vx::DocumentReaderFromPath(vx::string(path), vx::DocumentFormatUnknown));
		float sum = 0;
		int read = 0;
		// A null reader or an absent scope skips the loop, leaving read at 0 for the check below
		// to catch.
		if (reader && reader->EnterScopeMultiple("Scene/Nodes") && reader->EnterFirstChild())
			do {
				vx::string name;
				unsigned int uid = 0;
				reader->ReadUnsignedInt("Uid", uid);
				reader->ReadString("Name", name);
				// Enters three scopes at once, undone by ExitScopeMultiple(3). On failure,
				// continue jumps to the loop's condition, which moves on to the next node.
				if (!reader->EnterScopeMultiple("Components/vx::core::LogicScript/vx::core::Script"))
					continue;
				vx::string script_path;
				reader->ReadString("Path", script_path);
				if (reader->EnterScope("Parameters")) {
					if (reader->EnterFirstChild())
						do {
							vx::string parameter, type;
							float value = 0;
							reader->ReadString("Name", parameter);
							reader->ReadString("Type", type);
							if (reader->ReadFloat("Value", value)) {
								sum += value;
								++read;
							}
						} while (reader->EnterSibling());
					// One exit for Parameters alone: this relies on the failed EnterSibling having
					// already left the last child.
					reader->ExitScope();
				}
				reader->ExitScopeMultiple(3);
			} while (reader->EnterSibling());
		// Guards against a fast but incomplete read: 1,000 scripts must give 4,000 floats.
		if (read != count * 4)
			state.SkipWithError("hand read found other parameters");
		benchmark::DoNotOptimize(sum);
	}
	PerScript(state, count);
}

// Six runs for each benchmark. The order in Args is the one the benchmarks read: range(0) is the
// count, range(1) the form.
void Sizes(benchmark::internal::Benchmark *b) {
	b->ArgNames({"scripts", "nbin"});
	for (int64_t form : {0, 1})
		for (int64_t count : {100, 1000, 10000})
			b->Args({count, form});
	b->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_SaveScriptScene)->Apply(Sizes);
BENCHMARK(BM_HandWrittenSave)->Apply(Sizes);
BENCHMARK(BM_LoadScriptScene)->Apply(Sizes);
BENCHMARK(BM_HandReadLoad)->Apply(Sizes);

} // namespace
