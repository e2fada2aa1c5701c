/*
 * Keeps a reference on the render system for a scene write and supplies the name by which the
 * scene serializer recognises this context before casting to it.
 */
#include "engine/scene/documents/scene_serialization_context.h"

#include "engine/render_system/render_system.h"

namespace vx::core {

namespace {

const string context_name("SceneSerializationContext");

} // namespace

SceneSerializationContext::SceneSerializationContext(render::RenderSystem *render_system)
    : render_system(render_system) {}

SceneSerializationContext::~SceneSerializationContext() = default;

const string &SceneSerializationContext::GetName() const { return context_name; }

} // namespace vx::core
