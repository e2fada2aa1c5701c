/*
 * Forwards each setter to Defer with its Commit body from the header, which does the actual
 * assignment; until that body has run, the getters still answer the previous shader or layer.
 */
#include "engine/scene/cameras_and_lights/skybox.h"

namespace vx::core {

namespace {

const string skybox_aspect("Skybox");

} // namespace

Skybox::Skybox() : Component("vx::core::Skybox") {}

// No system takes this aspect.
const string &Skybox::GetAspect() const { return skybox_aspect; }

void Skybox::SetShader(const shared_ptr<gpu::Shader> &value) { Defer(&Skybox::CommitSetShader, value); }
void Skybox::SetLayerA(const shared_ptr<gpu::Texture> &value) { Defer(&Skybox::CommitSetLayerA, value); }
void Skybox::SetLayerB(const shared_ptr<gpu::Texture> &value) { Defer(&Skybox::CommitSetLayerB, value); }

} // namespace vx::core
