// The Lua classes of scene documents: the states a scene hands to its save and load listeners,
// and the contexts a save or load is made with. A context made with nil has no render system:
// it saves, and loads with empty resource references.
#include "binding/render_system/render_system_types.h"
#include "binding/runtime/class_declaration.h"
#include "binding/runtime/table_conversion.h"
#include "binding/scene/scene_types.h"

namespace vx::binding {
namespace {

using core::SceneDeserializationContext;
using core::SceneDeserializationState;
using core::SceneSerializationContext;
using core::SceneSerializationState;

using SceneSaveStateClass =
    Class<SceneSerializationState, Constructor<>, Method<"GetScene", &SceneSerializationState::GetScene>>;
using SceneLoadStateClass =
    Class<SceneDeserializationState, Constructor<>, Method<"GetScene", &SceneDeserializationState::GetScene>>;

// Loads through a script context are never instances.
SceneDeserializationContext *NewLoadContext(render::RenderSystem *render_system) {
	return new SceneDeserializationContext(render_system);
}

using SceneSaveContextClass = Class<SceneSerializationContext, Constructor<render::RenderSystem *>>;
using SceneLoadContextClass = Class<SceneDeserializationContext,
                                    Constructors<Form<&NewLoadContext>>,
                                    Method<"GetNodes", &SceneDeserializationContext::GetNodes, Outs<1>>>;

} // namespace

ClassRecord *const scene_document_classes[4] = {
    &SceneSaveStateClass::record,
    &SceneLoadStateClass::record,
    &SceneSaveContextClass::record,
    &SceneLoadContextClass::record,
};

} // namespace vx::binding
