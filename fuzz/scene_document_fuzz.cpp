// Reads the input as a scene document in each form that accepts it, into a fresh scene, once as a
// load and once as an instance; the queued changes are committed (links, bones, the camera), then
// the scene is written again. No render system exists, so resource names read as nothing.
#include "engine/document/binary_document_writer.h"
#include "engine/navigation/navigation_registration.h"
#include "engine/scene_script/script_types.h"
#include "engine/reflection/serialization.h"
#include "engine/render_system/render_types.h"
#include "engine/scene/nodes/component_factory.h"
#include "engine/scene/nodes/core_components.h"
#include "engine/scene/scene.h"
#include "engine/scene/documents/scene_deserialization_context.h"
#include "engine/scene/documents/scene_serialization_context.h"
#include "engine/scene/documents/scene_serializer.h"
#include "engine/scene/scene_types.h"
#include "fuzz/core_document_input.h"

#include <cstddef>
#include <cstdint>

namespace {

bool SetUpOnce() {
	vx::TypeRegistry &registry = vx::GetTypeRegistry();
	vx::fuzz::CoreDocumentType("vx::core::Scene");
	vx::render::RegisterRenderTypes(registry);
	vx::core::RegisterSceneTypes(registry);
	vx::core::RegisterSceneScriptTypes(registry);
	vx::core::RegisterNavigationTypes(registry);
	vx::render::RegisterRenderResourceSerializers(registry);
	vx::core::RegisterSceneSerializers(registry);
	vx::core::RegisterSceneScriptSerializers(registry);
	static vx::core::ComponentFactory factory;
	vx::core::RegisterCoreComponents(factory);
	vx::core::RegisterSceneScriptComponents(factory);
	vx::core::RegisterNavigationComponents(factory);
	vx::core::SetComponentFactory(&factory);
	return true;
}

void LoadAndSave(vx::IDocumentReader &reader, bool instantiating) {
	vx::shared_ptr<vx::core::Scene> scene(new vx::core::Scene);
	{
		vx::core::SceneDeserializationContext context(nullptr, instantiating);
		vx::Deserialize(reader, scene.get(), vx::TypeOf<vx::core::Scene>(), &context, nullptr);
		scene->Commit();
		scene->WaitCommit(true);
	}
	vx::core::SceneSerializationContext context(nullptr);
	vx::BinaryDocumentWriter writer;
	vx::Serialize(writer, scene.get(), vx::TypeOf<vx::core::Scene>(), &context, nullptr);
	scene->Dispose();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	static const bool ready = SetUpOnce();
	(void)ready;
	vx::fuzz::ForEachDocumentForm(data, size, [](vx::IDocumentReader &reader) {
		LoadAndSave(reader, false);
		while (reader.ExitScope()) {
		}
		LoadAndSave(reader, true);
	});
	return 0;
}
