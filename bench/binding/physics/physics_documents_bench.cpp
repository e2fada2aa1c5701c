// Scenes of N bodies, each a node with a Transform, a RigidBody and a unit BoxCollision, saved and
// loaded as NBIN and JSON through the scene's documents, against the same scopes and keys written
// and read by hand through the same document writer and reader, in one run. The scene's load
// counts until its commit has added every node; the hand read walks every key into plain records.
// N is 1,000, 10,000 and 100,000: the time per body must stay flat. Files live in memory.

#include "engine/document/document_factory.h"
#include "engine/navigation/navigation_registration.h"
#include "engine/scene_script/script_types.h"
#include "engine/document/document_reader.h"
#include "engine/document/document_writer.h"
#include "engine/foundation/log.h"
#include "engine/io/filesystem.h"
#include "engine/io/memory_driver.h"
#include "engine/reflection/basic_types.h"
#include "engine/reflection/math_types.h"
#include "engine/reflection/type_registry.h"
#include "engine/render_system/render_types.h"
#include "engine/scene/nodes/component_factory.h"
#include "engine/scene/nodes/core_components.h"
#include "engine/scene/nodes/node.h"
#include "engine/scene/physics/physic_system_plugin.h"
#include "engine/scene/physics/collision.h"
#include "engine/scene/physics/rigid_body.h"
#include "engine/scene/scene.h"
#include "engine/scene/documents/scene_deserialization_context.h"
#include "engine/scene/documents/scene_serialization_context.h"
#include "engine/scene/documents/scene_serializer.h"
#include "engine/scene/scene_types.h"
#include "engine/scene/transforms/transform.h"
#include "engine/scene/transforms/transform_system.h"
#include "plugins/physics_bullet/bullet_physic_system_plugin.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace vx;

// Every run of NBIN and JSON comes through here, but the body of the static lambda runs only on
// the first call. The registry, component factory, plugin and filesystem it sets are shared by the
// whole process, so both forms and all sizes work on the same setup.
void SetUpOnce() {
	static const bool done = [] {
		SetLogSystem(new log_system);
		TypeRegistry &registry = GetTypeRegistry();
		RegisterBasicTypes(registry);
		RegisterMathTypes(registry);
		render::RegisterRenderTypes(registry);
		core::RegisterSceneTypes(registry);
		core::RegisterSceneScriptTypes(registry);
		core::RegisterNavigationTypes(registry);
		render::RegisterRenderResourceSerializers(registry);
		core::RegisterSceneSerializers(registry);
		core::RegisterSceneScriptSerializers(registry);
		auto *factory = new core::ComponentFactory;
		core::RegisterCoreComponents(*factory);
		core::RegisterSceneScriptComponents(*factory);
		core::RegisterNavigationComponents(*factory);
		core::RegisterPhysicComponents(*factory);
		core::SetComponentFactory(factory);
		// Static because its address is handed over on the next line and must stay valid after
		// this lambda returns; the filesystem below is static for the same reason.
		static bullet::BulletPhysicSystemPlugin plugin;
		core::SetPhysicSystemPlugin(&plugin);
		static io::Filesystem filesystem;
		static shared_ptr<io::Memory> memory(new io::Memory);
		filesystem.Mount(memory.get());
		SetFilesystem(&filesystem);
		return true;
	}();
	(void)done;
}

double Seconds(std::chrono::steady_clock::time_point start) {
	return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

shared_ptr<core::Scene> BodiesScene(int n) {
	shared_ptr<core::Scene> scene(new core::Scene);
	scene->AddSystem(new core::TransformSystem);
	// One name for all: an NBIN image keeps each distinct text once, in a dictionary of at most
	// 65,535 entries, so 100,000 distinct names could not be saved in that form.
	for (int i = 0; i < n; ++i) {
		auto *node = new core::Node("body");
		// Bodies stand on a grid 100 wide, so no two share a position: body 250 gets x = 50, y =
		// 2, z = 0.
		node->AddComponent(new core::Transform(Vector3(float(i % 100), float(i / 100), 0)));
		node->AddComponent(core::MakeRigidBody());
		node->AddComponent(core::MakeBoxCollision());
		scene->AddNode(node);
	}
	// The caller reads GetNodes() right after this returns, so the commit is started and waited
	// for here.
	scene->Commit();
	scene->WaitCommit();
	return scene;
}

// What the hand reader keeps of a node.
struct HandNode {
	// SaveAndLoad fills this struct by position in a braced list, so the order of the fields (uid,
	// name, position, dimensions, restitution) must match that list.
	unsigned int uid = 0;
	string name;
	Vector3 position, dimensions;
	float restitution = 0;
};

// Once a component fails the ones after it are skipped, yet ExitScope still runs. The writer's
// calls stand before "&& ok" so that an earlier failure cannot skip them.
bool WriteVector(IDocumentWriter &writer, const char *scope, const Vector3 &v) {
	bool ok = writer.EnterScope(scope);
	ok = writer.WriteFloat("x", v.x) && writer.WriteFloat("y", v.y) && writer.WriteFloat("z", v.z) && ok;
	return writer.ExitScope() && ok;
}

// The scopes and keys the scene writes for these nodes, written by hand.
bool HandSave(const char *path, const std::vector<HandNode> &nodes) {
	std::unique_ptr<IDocumentWriter> writer(NewDocumentWriter(string(path), DocumentFormatUnknown));
	bool ok = writer->EnterScope("Scene") && writer->EnterScope("Nodes");
	for (const HandNode &node : nodes) {
		// One chain writes a whole node and stops at the first call that returns false; "ok" comes
		// last, so a failure is remembered while later nodes are still attempted. The three exits
		// at the end close BoxCollision, Components and Node, in that order.
		ok = writer->EnterScope("Node") && writer->WriteUnsignedInt("Uid", node.uid) &&
		     writer->WriteString("Name", node.name) && writer->EnterScope("Components") &&
		     writer->EnterScope("vx::core::Transform") && WriteVector(*writer, "Position", node.position) &&
		     writer->ExitScope() && writer->EnterScope("vx::core::RigidBody") &&
		     writer->WriteFloat("Restitution", node.restitution) && writer->ExitScope() &&
		     writer->EnterScope("vx::core::BoxCollision") && WriteVector(*writer, "Dimensions", node.dimensions) &&
		     writer->ExitScope() && writer->ExitScope() && writer->ExitScope() && ok;
	}
	// Closes Nodes, then Scene, the two scopes opened before the loop.
	ok = writer->ExitScope() && writer->ExitScope() && ok;
	return writer->Save(path) && ok;
}

// A scope that cannot be entered is not exited. Once entered, it is exited even when a component
// fails to read, which leaves the reader at the level where it started.
bool ReadVector(IDocumentReader &reader, const char *scope, Vector3 &v) {
	if (!reader.EnterScope(scope))
		return false;
	const bool ok = reader.ReadFloat("x", v.x) && reader.ReadFloat("y", v.y) && reader.ReadFloat("z", v.z);
	return reader.ExitScope() && ok;
}

// Returns false when there is no reader, no Scene/Nodes scope or no first child, so a document
// without nodes counts as a failure. Results of the single reads are not checked; the caller
// compares only the number of nodes.
bool HandLoad(const char *path, std::vector<HandNode> &nodes) {
	std::unique_ptr<IDocumentReader> reader(DocumentReaderFromPath(string(path), DocumentFormatUnknown));
	nodes.clear();
	if (!reader || !reader->EnterScopeMultiple("Scene/Nodes") || !reader->EnterFirstChild())
		return false;
	// EnterFirstChild has already put the reader on the first node, hence a loop that tests at its
	// end. Each scope entered in the body must be exited again before EnterSibling, which has to
	// step from the node itself.
	do {
		HandNode node;
		reader->ReadUnsignedInt("Uid", node.uid);
		reader->ReadString("Name", node.name);
		if (reader->EnterScope("Components")) {
			if (reader->EnterScope("vx::core::Transform")) {
				ReadVector(*reader, "Position", node.position);
				reader->ExitScope();
			}
			if (reader->EnterScope("vx::core::RigidBody")) {
				reader->ReadFloat("Restitution", node.restitution);
				reader->ExitScope();
			}
			if (reader->EnterScope("vx::core::BoxCollision")) {
				ReadVector(*reader, "Dimensions", node.dimensions);
				reader->ExitScope();
			}
			reader->ExitScope();
		}
		nodes.push_back(node);
	} while (reader->EnterSibling());
	return true;
}

// Saving and loading through the scene against by hand, in turn, for the path's form.
void SaveAndLoad(benchmark::State &state, const char *path, const char *hand_path) {
	SetUpOnce();
	const int n = int(state.range(0));
	shared_ptr<core::Scene> scene = BodiesScene(n);
	// Uid, name and position come from the scene's own nodes; dimensions and restitution are the
	// same constants for every record.
	std::vector<HandNode> records;
	for (core::Node *node : scene->GetNodes())
		records.push_back({node->GetUid(), node->GetName(), node->GetTransform()->GetPosition(), Vector3::One, 0.5f});
	double scene_save = 0, scene_load = 0, hand_save = 0, hand_load = 0;
	for (auto _ : state) {
		auto start = std::chrono::steady_clock::now();
		core::SceneSerializationContext save(nullptr);
		if (!scene->Save(path, &save))
			std::abort();
		const double saved = Seconds(start);

		// Creating the empty scene and its transform system stays outside the load time, as the
		// clock restarts after it.
		shared_ptr<core::Scene> loaded(new core::Scene);
		loaded->AddSystem(new core::TransformSystem);
		start = std::chrono::steady_clock::now();
		core::SceneDeserializationContext load(nullptr);
		if (!loaded->Load(path, &load))
			std::abort();
		loaded->Commit();
		loaded->WaitCommit();
		const double read = Seconds(start);
		// Checked after the clock is read, like the Dispose below, so neither adds to the load
		// time.
		if (loaded->GetNodes().size() != size_t(n))
			std::abort();
		loaded->Dispose();

		start = std::chrono::steady_clock::now();
		if (!HandSave(hand_path, records))
			std::abort();
		const double hand_saved = Seconds(start);
		// Starts empty in each iteration, so growing the vector is part of the hand load's time.
		std::vector<HandNode> back;
		start = std::chrono::steady_clock::now();
		if (!HandLoad(hand_path, back) || back.size() != size_t(n))
			std::abort();
		const double hand_read = Seconds(start);

		scene_save += saved;
		scene_load += read;
		hand_save += hand_saved;
		hand_load += hand_read;
		// Only the scene's save and load make up the reported time; the hand-written times appear
		// in the counters alone.
		state.SetIterationTime(saved + read);
	}
	// Totals are in seconds over all iterations: 10 iterations of 1,000 bodies make 10,000, so a
	// total of 0.02 s gives 2,000 ns per body.
	const double bodies = double(state.iterations()) * n;
	state.counters["save_ns_per_body"] = scene_save / bodies * 1e9;
	state.counters["load_ns_per_body"] = scene_load / bodies * 1e9;
	state.counters["hand_save_ns_per_body"] = hand_save / bodies * 1e9;
	state.counters["hand_load_ns_per_body"] = hand_load / bodies * 1e9;
	// Above 1 the scene is slower than the hand-written code. Both totals cover the same bodies
	// and iterations, so no scaling is needed.
	state.counters["save_ratio"] = scene_save / hand_save;
	state.counters["load_ratio"] = scene_load / hand_load;
	scene->Dispose();
}

// The scene and the hand writer use separate files, so neither overwrites what the other reads
// back.
void NBIN(benchmark::State &state) { SaveAndLoad(state, "bodies.bin", "hand.bin"); }
void JSON(benchmark::State &state) { SaveAndLoad(state, "bodies.json", "hand.json"); }

// UseManualTime makes the benchmark take the value given to SetIterationTime, which leaves out the
// hand-written half of each iteration.
BENCHMARK(NBIN)->UseManualTime()->Unit(benchmark::kMillisecond)->Arg(1000)->Arg(10000)->Arg(100000);
BENCHMARK(JSON)->UseManualTime()->Unit(benchmark::kMillisecond)->Arg(1000)->Arg(10000)->Arg(100000);

} // namespace
