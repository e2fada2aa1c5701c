// Script parameters in scene documents: what a running script holds is written under its
// "Parameters" scope in each form and comes back into a fresh scene's script before its first
// update; nodes travel by reference; damaged and hostile "Parameter" scopes add nothing.
#include "engine/document/document_factory.h"
#include "engine/document/document_reader.h"
#include "engine/document/json_document_writer.h"
#include "engine/math/vector3.h"
#include "engine/reflection/serialization.h"
#include "engine/scene/nodes/node.h"
#include "engine/scene/scene.h"
#include "engine/scene/documents/scene_deserialization_context.h"
#include "engine/scene/documents/scene_serialization_context.h"
#include "engine/scene_script/lua_system.h"
#include "engine/scene_script/script_param_serializer.h"
#include "engine/scene_script/script_types.h"
#include "tests/engine/foundation/recorded_log.h"
#include "tests/engine/io/memory_files.h"
#include "tests/engine/scene/scene_documents.h"
#include "tests/engine/scene/scene_doubles.h"
#include "tests/engine/scene_script/lua/prepare_lua_scripts.h"
#include "tests/engine/scene_script/script_values.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <string>
#include <vector>

namespace vx::core {
namespace {

using script::LuaSystem;
using script::LuaVM;
using vx::test::IntOf;
using vx::test::Value;

// Answers -999 for an empty value and for one of another type, so an int 10 gives -999 rather than
// 10. The tests use this to tell a float from an int holding the same number.
float FloatOf(const TypeValue &value) {
	return !value.IsEmpty() && value.GetType() == TypeOf<float>() ? *value.Get<float>() : -999.0f;
}

// One parameter as a document holds it.
struct WrittenParameter {
	std::string name, type, value;
	bool operator==(const WrittenParameter &) const = default;
};
// Lets a failed comparison print entries in readable form, for example
// "Parameter/speed:float=12.500000".
std::ostream &operator<<(std::ostream &out, const WrittenParameter &p) {
	return out << p.name << ":" << p.type << "=" << p.value;
}

// A scene with its own Lua script system, whose add requests the test runs as the init task does.
struct ScriptedScene {
	ScriptedScene() : scene(new Scene), system(new LuaSystem(nullptr, 2)) {
		EXPECT_TRUE(system->Open());
		scene->AddSystem(system.get());
	}
	// The scene is disposed while its system is still open, and only then is the system closed.
	~ScriptedScene() {
		scene->Dispose();
		system->Close();
	}
	// Commits, then instantiates every script added meanwhile on its machine.
	void Start() {
		// The commit comes first because scripts reach the system's pending list through it.
		// Calling Start again is fine: after a SetPath it instantiates the same script on the new
		// source.
		vx::test::CommitNow(*scene);
		for (const LuaSystem::InitPending &pending : system->TakeSystemPending()) {
			LuaVM &vm = system->GetLogicContext(pending.logic_index).machine;
			// The machine stays locked for the whole action, since instantiating and deleting both
			// work on its Lua state.
			vm.Lock();
			// Whatever is not an add is handled as a delete. For an add, the machine's index goes
			// into the upper byte of the last argument: index 0 passes 0 and index 1 passes 256.
			if (pending.action == LuaSystem::ActionAdd)
				LuaSystem::InstantiateScript(*system, vm, pending.component.get(), uint16_t(pending.logic_index * 256));
			else
				LuaSystem::DeleteScript(*system, system->GetLogicContext(pending.logic_index), pending.component.get());
			vm.Unlock();
		}
	}
	// Writes straight into the script's own environment on its machine, so the next save sees the
	// value without a commit. Returns false when no machine runs the script yet, which is the case
	// until Start has instantiated it.
	bool SetGlobal(Script *script, const char *name, const TypeValue &value) {
		LuaVM *vm = system->GetComponentVM(script);
		if (!vm)
			return false;
		vm->Lock();
		// The environment is fetched and used under the same lock, and passing it to SetValue
		// makes the name the script's own global.
		const script::Object env = script->GetEnv();
		const bool set = vm->SetValue(name, value, &env);
		vm->Unlock();
		return set;
	}
	// Null when the node or its component is missing. The cast is unchecked and relies on the
	// component name alone.
	LogicScript *ScriptOf(const char *node_name) {
		Node *node = scene->GetNode(node_name, nullptr);
		return node ? static_cast<LogicScript *>(node->GetComponent("LogicScript")) : nullptr;
	}

	shared_ptr<Scene> scene;
	shared_ptr<LuaSystem> system;
};

class ScriptParameterDocuments : public ::testing::Test {
protected:
	// The registration runs once per process, so this suite can share it with others that call the
	// same function.
	static void SetUpTestSuite() { vx::test::PrepareLuaScripts(); }
	void SetUp() override {
		// The note after "-->" declares a parameter's type; it does not convert the value. Here
		// speed is declared float, yet Lua holds the integer 10 until something else is assigned.
		files.Put("speed.lua", "speed = 10 --> float\n"
		                       "function Add(step) speed = speed + step end\n");
		files.Put("many.lua", "speed = 10 --> float\n"
		                      "friend = nil --> vx::core::Node\n"
		                      "bag = {} --> table\n"
		                      "label = 'start' --> vx::string\n"
		                      "where = vx.Vector3(1, 2, 3) --> vx::Vector3\n");
	}

	// A node "mover" with a logic script of that path, running.
	LogicScript *AddMover(ScriptedScene &scripted, const char *path) {
		// The local pointer keeps the node alive until the scene has it. The script returned is a
		// bare pointer, good for as long as its node stays in the scene.
		shared_ptr<Node> node(new Node("mover"));
		auto *script = new LogicScript(path);
		node->AddComponent(script);
		scripted.scene->AddNode(node.get());
		scripted.Start();
		return script;
	}

	// The parameters of the first script in the document, in order.
	std::vector<WrittenParameter> WrittenParameters(const char *path) {
		// The format is left unknown, so this one helper reads the JSON, binary and XML files
		// alike.
		std::unique_ptr<IDocumentReader> reader(DocumentReaderFromPath(string(path), DocumentFormatUnknown));
		std::vector<WrittenParameter> found;
		if (!reader || !reader->EnterScopeMultiple("Scene/Nodes/Node/Components/vx::core::LogicScript/"
		                                           "vx::core::Script/Parameters")) {
			// A missing scope gives a marker entry instead of an empty list, so a test that
			// expects no parameters also proves that the "Parameters" scope was written.
			found.push_back({"<no Parameters scope>", "", ""});
			return found;
		}
		if (!reader->EnterFirstChild())
			return found;
		do {
			// The scope's own name is put before the parameter's, so a float "speed" is reported
			// as "Parameter/speed" and a wrongly named scope shows up in the comparison.
			WrittenParameter p{reader->GetScopeName().text(), "", ""};
			string name, type;
			reader->ReadString("Name", name);
			reader->ReadString("Type", type);
			p.name += std::string("/") + name.text();
			p.type = type.text();
			float number = 0;
			int whole = 0;
			unsigned int uid = 0;
			string text;
			// The written type picks the reader call. A value that can be read neither that way
			// nor as a scope leaves the text empty, which no expected entry matches.
			if (p.type == "float" && reader->ReadFloat("Value", number))
				p.value = std::to_string(number);
			else if (p.type == "int" && reader->ReadInt("Value", whole))
				p.value = std::to_string(whole);
			else if (p.type == "vx::core::sNode" && reader->ReadUnsignedInt("Value", uid))
				p.value = "uid " + std::to_string(uid);
			else if (p.type == "vx::string" && reader->ReadString("Value", text))
				p.value = text.text();
			else if (reader->EnterScope("Value")) {
				// A structured value such as a Vector3 is only noted as a scope. It has to be left
				// again before EnterSibling, which must move on from the parameter and not from
				// its value.
				p.value = "scope";
				reader->ExitScope();
			}
			found.push_back(p);
		} while (reader->EnterSibling());
		return found;
	}

	vx::test::RecordedLog log;
	vx::test::MemoryFiles files;
	vx::test::InstalledSceneReader installed;
	// The reader's factory and serializers take scene scripting's as start-up does.
	struct ScriptKinds {
		// Members are constructed in the order they are declared, so this registration runs after
		// `installed` has set up the scene reader it adds to.
		ScriptKinds() {
			RegisterSceneScriptSerializers(GetTypeRegistry());
			RegisterSceneScriptComponents(*GetComponentFactory());
		}
	} script_kinds;
};

TEST_F(ScriptParameterDocuments, RunningValuesAreSavedAndReplaceTheSourceOnesAtTheNextStart) {
	// Each format goes through the whole round trip with scenes of its own: run, save, load,
	// start, then save again over the same path.
	for (const char *path : {"saved.json", "saved.bin", "saved.xml"}) {
		SCOPED_TRACE(path);
		ScriptedScene original;
		LogicScript *script = AddMover(original, "speed.lua");
		ASSERT_TRUE(script->IsInitialized());
		EXPECT_EQ(FloatOf(script->BlockingGet("speed")), -999.0f) << "10 reads as an int";
		EXPECT_EQ(IntOf(script->BlockingGet("speed")), 10);
		// 12.5 differs from the chunk's 10 in both value and type, so the checks after loading
		// cannot pass on the source's own value.
		ASSERT_TRUE(original.SetGlobal(script, "speed", Value(12.5f)));
		SceneSerializationContext save(nullptr);
		ASSERT_TRUE(original.scene->Save(path, &save));
		EXPECT_EQ(WrittenParameters(path),
		          (std::vector<WrittenParameter>{{"Parameter/speed", "float", std::to_string(12.5f)}}));

		ScriptedScene loaded;
		SceneDeserializationContext load(nullptr);
		ASSERT_TRUE(loaded.scene->Load(path, &load));
		// Only a commit, not Start: the list has to be looked at before the script is
		// instantiated, to show that the parameter and its type came from the document.
		vx::test::CommitNow(*loaded.scene);
		LogicScript *copy = loaded.ScriptOf("mover");
		ASSERT_NE(copy, nullptr);
		ASSERT_EQ(copy->GetParameters().size(), 1u);
		EXPECT_EQ(copy->GetParameters()[0]->GetType(), "float");
		// Instantiating runs the chunk, which sets speed to 10 again; the loaded 12.5 has to be
		// applied after that to be what BlockingGet returns.
		loaded.Start();
		EXPECT_EQ(FloatOf(copy->BlockingGet("speed")), 12.5f) << "the document's value replaced the chunk's";

		// A whole number is an int in the document.
		ASSERT_TRUE(loaded.SetGlobal(copy, "speed", Value(12)));
		// The type written follows the value the script holds at the save, not the "float"
		// declared in the source: 12.5 went out as a float, and 12 now goes out as an int.
		ASSERT_TRUE(loaded.scene->Save(path, &save));
		EXPECT_EQ(WrittenParameters(path), (std::vector<WrittenParameter>{{"Parameter/speed", "int", "12"}}));
	}
	EXPECT_EQ(log.Take("warn|Cannot"), std::vector<std::string>{});
}

TEST_F(ScriptParameterDocuments, NodesTravelByReferenceAndTablesStayOut) {
	ScriptedScene original;
	LogicScript *script = AddMover(original, "many.lua");
	shared_ptr<Node> friend_node(new Node("friend"));
	original.scene->AddNode(friend_node.get());
	vx::test::CommitNow(*original.scene);
	// The source leaves friend nil, so a node is assigned here to give the save something to refer
	// to. It was committed to the same scene just before.
	ASSERT_TRUE(original.SetGlobal(script, "friend", TypeValue(TypeOf<Node>(), friend_node.get())));
	SceneSerializationContext save(nullptr);
	ASSERT_TRUE(original.scene->Save("many.json", &save));
	const std::vector<WrittenParameter> written = WrittenParameters("many.json");
	// The source declares five parameters and the table drops out, so the other four keep their
	// order of declaration at indices 0 to 3. The size is asserted first because those indices are
	// used directly.
	ASSERT_EQ(written.size(), 4u) << "the table is left out";
	EXPECT_EQ(written[0], (WrittenParameter{"Parameter/speed", "int", "10"}));
	// Declared as vx::core::Node, the value is written as the reference type vx::core::sNode, with
	// the node's uid in place of its content.
	EXPECT_EQ(written[1], (WrittenParameter{"Parameter/friend", "vx::core::sNode",
	                                        "uid " + std::to_string(friend_node->GetUid())}));
	EXPECT_EQ(written[2], (WrittenParameter{"Parameter/label", "vx::string", "start"}));
	EXPECT_EQ(written[3], (WrittenParameter{"Parameter/where", "vx::Vector3", "scope"}));

	ScriptedScene loaded;
	SceneDeserializationContext load(nullptr);
	ASSERT_TRUE(loaded.scene->Load("many.json", &load));
	loaded.Start();
	LogicScript *copy = loaded.ScriptOf("mover");
	ASSERT_NE(copy, nullptr);
	Node *loaded_friend = loaded.scene->GetNode("friend", nullptr);
	ASSERT_NE(loaded_friend, nullptr);
	const TypeValue value = copy->BlockingGet("friend");
	ASSERT_FALSE(value.IsEmpty());
	// Compares identity, not names: the script must hold the node of the loaded scene, while the
	// original "friend" is still alive in the other one.
	EXPECT_EQ(value.GetOwner(), static_cast<shared_object *>(loaded_friend)) << "the loaded copy of the node";
	const TypeValue where = copy->BlockingGet("where");
	ASSERT_EQ(where.GetType(), TypeOf<Vector3>());
	EXPECT_EQ(*where.Get<Vector3>(), Vector3(1, 2, 3));
	ASSERT_EQ(copy->BlockingGet("label").GetType(), TypeOf<string>());
}

TEST_F(ScriptParameterDocuments, ScriptsNoMachineRunsWriteEmptyScopes) {
	ScriptedScene original;
	shared_ptr<Node> node(new Node("mover"));
	auto *script = new LogicScript("speed.lua");
	// The list is given an entry by hand, so an empty scope in the document cannot be put down to
	// an empty list: without a running machine there is no value to write for it.
	script->GetParameters().push_back(new ScriptParam("speed", "float"));
	node->AddComponent(script);
	original.scene->AddNode(node.get());
	// A commit alone leaves the script uninstantiated; Start would have put it on a machine and
	// its value would be saved.
	vx::test::CommitNow(*original.scene);
	ASSERT_EQ(original.system->GetComponentVM(script), nullptr);
	SceneSerializationContext save(nullptr);
	for (const char *path : {"idle.json", "idle.bin", "idle.xml"}) {
		ASSERT_TRUE(original.scene->Save(path, &save)) << path;
		EXPECT_EQ(WrittenParameters(path), std::vector<WrittenParameter>{}) << path;
	}
}

TEST_F(ScriptParameterDocuments, WritingOutsideAScriptWarnsAndFails) {
	ScriptParamList parameters;
	parameters.push_back(new ScriptParam("speed", "float"));
	const Type *list_type = TypeOf<ScriptParamList>();
	// A null context and a plain one with no script behind it must fail alike. Each pass expects
	// exactly one warning, so the first pass has to take its own out of the log.
	for (bool with_context : {false, true}) {
		JSONDocumentWriter writer;
		SerializationContext context;
		EXPECT_FALSE(Serialize(writer, &parameters, list_type, with_context ? &context : nullptr, "Parameters"));
		EXPECT_EQ(log.Take("warn"), std::vector<std::string>{
		                                "warn|Cannot serialize the script component parameter list without context"});
	}
}

// Reading "Parameters" scopes written by hand: what is appended, as name:type pairs.
TEST_F(ScriptParameterDocuments, ReadingAcceptsOnlyValueTypesAndTheFourReferences) {
	// `parameters` is the body of the "Parameters" object, and `appended` lists what must follow
	// the entry already in the list. An empty `appended` means the scope is refused without
	// failing the read.
	struct Row {
		const char *what;
		const char *parameters;
		std::vector<std::string> appended;
	} rows[] = {
	    {"a float", R"("Parameter": {"Name": "speed", "Type": "float", "Value": 12.5})", {"speed:float"}},
	    {"two of one name both append",
	     R"("Parameter": {"Name": "a", "Type": "int", "Value": 1}, "Parameter": {"Name": "a", "Type": "int", "Value": 2})",
	     {"a:int", "a:int"}},
	    {"other scopes are skipped",
	     R"("Other": {"Name": "x", "Type": "int", "Value": 1}, "Parameter": {"Name": "y", "Type": "bool", "Value": true})",
	     {"y:bool"}},
	    {"a math value",
	     R"("Parameter": {"Name": "p", "Type": "vx::Vector3", "Value": {"x": 1.0, "y": 2.0, "z": 3.0}})",
	     {"p:vx::Vector3"}},
	    {"an unregistered type", R"("Parameter": {"Name": "u", "Type": "no::Such", "Value": 1})", {}},
	    {"a script system", R"("Parameter": {"Name": "s", "Type": "vx::core::ScriptSystem", "Value": {}})", {}},
	    {"a scene", R"("Parameter": {"Name": "s", "Type": "vx::core::Scene", "Value": {}})", {}},
	    {"an engine environment",
	     R"("Parameter": {"Name": "e", "Type": "vx::core::ScriptEngineEnv", "Value": {}})",
	     {}},
	    {"a node itself", R"("Parameter": {"Name": "n", "Type": "vx::core::Node", "Value": {}})", {}},
	    {"a shader reference", R"("Parameter": {"Name": "h", "Type": "vx::gpu::sShader", "Value": "x"})", {}},
	    {"a value that does not read", R"("Parameter": {"Name": "v", "Type": "int", "Value": "text"})", {}},
	    {"no value", R"("Parameter": {"Name": "v", "Type": "float"})", {}},
	    {"no type", R"("Parameter": {"Name": "v", "Value": 1})", {}},
	    {"an empty list", "", {}},
	};
	for (const Row &row : rows) {
		const std::string text = std::string(R"({"Parameters": {)") + row.parameters + "}}";
		std::unique_ptr<IDocumentReader> reader(DocumentReaderFromString(string(text.c_str()), DocumentFormatJSON));
		ASSERT_TRUE(reader && reader->EnterScope("Parameters")) << row.what;
		ScriptParamList parameters;
		// This earlier entry shows whether reading clears the list. It stays at index 0, which is
		// why the loop below collects from index 1.
		parameters.push_back(new ScriptParam("kept", "int"));
		DeserializationContext context;
		// True even for rows where nothing is accepted: one bad parameter must not make the rest
		// of the scene document fail.
		EXPECT_TRUE(Deserialize(*reader, &parameters, TypeOf<ScriptParamList>(), &context, "Parameters")) << row.what;
		EXPECT_EQ(reader->GetScopeName(), "Parameters") << row.what << ": the reader ends where it started";
		std::vector<std::string> appended;
		for (uint32_t i = 1; i < parameters.size(); ++i)
			appended.push_back(std::string(parameters[i]->GetName().text()) + ":" + parameters[i]->GetType().text());
		EXPECT_EQ(appended, row.appended) << row.what;
		EXPECT_EQ(parameters[0]->GetName(), "kept") << row.what << ": appended, never cleared";
	}
	// The values read are kept for the script.
	std::unique_ptr<IDocumentReader> reader(DocumentReaderFromString(
	    string(R"({"Parameters": {"Parameter": {"Name": "speed", "Type": "float", "Value": 12.5}}})"),
	    DocumentFormatJSON));
	ASSERT_TRUE(reader && reader->EnterScope("Parameters"));
	ScriptParamList parameters;
	// A null context is enough here, since a float refers to nothing else in the scene.
	ASSERT_TRUE(Deserialize(*reader, &parameters, TypeOf<ScriptParamList>(), nullptr, "Parameters"));
	ASSERT_EQ(parameters.size(), 1u);
	EXPECT_EQ(FloatOf(parameters[0]->value), 12.5f);
}

TEST_F(ScriptParameterDocuments, TheTypeFilter) {
	struct Row {
		const char *type;
		bool accepted;
	} rows[] = {
	    {"bool", true},
	    {"int", true},
	    {"unsigned int", true},
	    {"float", true},
	    {"vx::string", true},
	    {"vx::Vector3", true},
	    {"vx::Matrix4", true},
	    {"vx::core::sNode", true},
	    {"vx::render::sMaterial", true},
	    {"vx::render::sGeometry", true},
	    {"vx::gpu::sTexture", true},
	    {"vx::gpu::sShader", false},
	    {"vx::core::Node", false},
	    {"vx::core::Scene", false},
	    {"vx::core::LogicScript", false},
	    {"vx::core::ScriptSystem", false},
	};
	// A null type is refused, as checked below, so each accepted row also shows that its type is
	// registered under that exact name.
	for (const Row &row : rows)
		EXPECT_EQ(IsDocumentParameterType(GetTypeRegistry().FindType(row.type)), row.accepted) << row.type;
	EXPECT_FALSE(IsDocumentParameterType(nullptr));
}

// The parameter list of a script that starts again on another source, read meanwhile from another
// thread as a save or a script's GetParameters reads it: every copy is one whole list, whose
// parameters can be read while the script system retypes them.
TEST_F(ScriptParameterDocuments, ListsReadWhileTheScriptStartsAgainAreWhole) {
	files.Put("a.lua", "speed = 10 --> float\nlabel = 'a' --> vx::string\n");
	// speed is declared twice, first as float and then as int. It must be listed once, at its
	// first position, with the later type.
	files.Put("b.lua", "speed = 10 --> float\ncount = 1 --> int\nspeed = 2 --> int\n");
	using Names = std::vector<std::string>;
	const Names from_a{"speed", "label"}, from_b{"speed", "count"};
	auto names = [](const ScriptParamList &parameters) {
		Names listed;
		for (const ScriptParam *parameter : parameters)
			listed.push_back(parameter->GetName().text());
		return listed;
	};

	ScriptedScene scripted;
	LogicScript *script = AddMover(scripted, "a.lua");
	ASSERT_EQ(names(script->CopyParameters()), from_a);
	// Set before the reader thread starts. The value sits on the parameter object itself, so it
	// shows later whether restarts keep that object.
	script->GetParameters()[0]->value = Value(3.5f);
	const ScriptParamList before = script->CopyParameters();

	std::atomic<bool> done{false};
	std::atomic<int> torn{0}, typed{0};
	std::thread reader([&] {
		while (!done.load()) {
			const ScriptParamList seen = script->CopyParameters();
			const Names listed = names(seen);
			// An empty list is allowed, as the copy may fall between two starts. A mixture such as
			// "speed, label, count" is what counts as torn.
			if (!listed.empty() && listed != from_a && listed != from_b)
				torn.fetch_add(1);
			// Reading the type of every parameter seen puts these reads alongside the retyping by
			// the other thread. The count also proves that the reader met filled lists and did not
			// pass by seeing nothing.
			for (const ScriptParam *parameter : seen)
				typed.fetch_add(parameter->GetType().empty() ? 0 : 1);
		}
	});
	for (int round = 0; round < 60; ++round) {
		// Even rounds take b.lua and odd ones a.lua, so the last round, 59, leaves the script on
		// a.lua, as the check after the join expects.
		script->SetPath(round % 2 ? "a.lua" : "b.lua");
		scripted.Start();
	}
	done.store(true);
	reader.join();
	EXPECT_EQ(torn.load(), 0);
	EXPECT_GT(typed.load(), 0);

	EXPECT_EQ(names(script->CopyParameters()), from_a);
	script->SetPath("b.lua");
	scripted.Start();
	const ScriptParamList now = script->CopyParameters();
	ASSERT_EQ(names(now), from_b);
	// The elements are pointers, so this compares object identity: speed is the same object after
	// all the restarts, and only its declared type has changed.
	EXPECT_EQ(now[0], before[0]) << "a known parameter is kept";
	EXPECT_EQ(now[0]->GetType(), "int") << "with the type of the name's last declaration";
	// Retyping does not convert: the parameter now says "int" while its stored value is still the
	// float 3.5 set at the start.
	EXPECT_EQ(FloatOf(now[0]->value), 3.5f) << "and its value";
	EXPECT_EQ(names(before), from_a) << "a copy taken before keeps its list";
}

} // namespace
} // namespace vx::core
