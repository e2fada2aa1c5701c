#pragma once

// The Plus members of the audio set-up and of the simple scenes (two groups of the class's method
// table). Every form of a scene helper takes a prefix of the engine's arguments, the rest being
// the engine's defaults, and is chosen by the count alone. A colour is a Color or a table of three
// or four numbers, converted in its place among the arguments; the heights are a table of numbers,
// read after every other argument has passed its type test. The physics helpers answer the node,
// then the rigid body as its own class (nil without a physics plug-in).

#include "binding/mixer/mixer_types.h"
#include "binding/plus/plus_types.h"
#include "binding/runtime/class_declaration.h"
#include "binding/runtime/table_conversion.h"
#include "binding/runtime/value_conversion.h"
#include "binding/scene/scene_component_types.h"
#include "binding/scene/scene_types.h"

namespace vx::binding::plus_scene {

using SceneColor = ColorArgOf<"vx::Color">;
inline constexpr SceneColor kBlack{{0, 0, 0, 1}};
inline constexpr SceneColor kDiffuse{{0.8f, 0.8f, 0.8f, 1}};
inline constexpr SceneColor kSpecular{{0.5f, 0.5f, 0.5f, 1}};
inline constexpr const char *kNoMaterial = nullptr;

inline core::Node *AddLight(Plus &plus,
                            core::Scene *scene,
                            Matrix4 world,
                            core::Light::Model model,
                            float range,
                            bool shadow,
                            SceneColor diffuse,
                            SceneColor specular) {
	return plus.AddLight(scene, world, model, range, shadow, diffuse, specular);
}

inline core::Environment *AddEnvironment(Plus &plus,
                                         core::Scene *scene,
                                         SceneColor background,
                                         SceneColor ambient,
                                         SceneColor fog,
                                         float fog_near,
                                         float fog_far) {
	return plus.AddEnvironment(scene, background, ambient, fog, fog_near, fog_far);
}

// The body comes back as a further result: the engine writes it through the pointer.
inline core::Node *AddPhysicCube(Plus &plus,
                                 core::Component *&body,
                                 core::Scene *scene,
                                 Matrix4 world,
                                 float width,
                                 float height,
                                 float depth,
                                 float mass,
                                 const char *material) {
	body = nullptr;
	return plus.AddPhysicCube(&body, scene, world, width, height, depth, mass, material);
}

inline core::Node *AddPhysicPlane(Plus &plus,
                                  core::Component *&body,
                                  core::Scene *scene,
                                  Matrix4 world,
                                  float width,
                                  float depth,
                                  float mass,
                                  const char *material) {
	body = nullptr;
	return plus.AddPhysicPlane(&body, scene, world, width, depth, mass, material);
}

inline core::Node *AddPhysicSphere(Plus &plus,
                                   core::Component *&body,
                                   core::Scene *scene,
                                   Matrix4 world,
                                   float radius,
                                   int rings,
                                   int slices,
                                   float mass,
                                   const char *material) {
	body = nullptr;
	return plus.AddPhysicSphere(&body, scene, world, radius, rings, slices, mass, material);
}

} // namespace vx::binding::plus_scene

namespace vx::binding {

using PlusAudio = Family<Method<"AudioInit", &Plus::AudioInit>,
                         Method<"GetMixer", &Plus::GetMixer>,
                         Method<"GetMixerAsync", &Plus::GetMixerAsync>>;

using PlusScene = Family<
    Method<"NewScene", &Plus::NewScene, Defaults<true, true>>,
    Method<"UpdateScene", &Plus::UpdateScene>,
    Method<"AddDummy", &Plus::AddDummy, Defaults<Matrix4::Identity>>,
    Method<"AddCamera", &Plus::AddCamera, Defaults<Matrix4::Identity, false, true>>,
    Method<
        "AddLight",
        &plus_scene::AddLight,
        Defaults<Matrix4::Identity, core::Light::Model_Point, 0.f, true, plus_scene::kDiffuse, plus_scene::kSpecular>>,
    Method<"AddObject", &Plus::AddObject, Defaults<Matrix4::Identity>>,
    Method<"AddGeometry", &Plus::AddGeometry, Defaults<Matrix4::Identity>>,
    Method<"AddPlane", &Plus::AddPlane, Defaults<Matrix4::Identity, 1000.f, 1000.f, plus_scene::kNoMaterial>>,
    Method<"AddCube", &Plus::AddCube, Defaults<Matrix4::Identity, 1.f, 1.f, 1.f, plus_scene::kNoMaterial>>,
    Method<"AddSphere", &Plus::AddSphere, Defaults<Matrix4::Identity, 0.5f, 6, 16, plus_scene::kNoMaterial>>,
    Method<"AddGeometryFromHeightmap",
           &Plus::AddGeometryFromHeightmap,
           Spell<5, "vx::array< float > const &">,
           Defaults<1.f, plus_scene::kNoMaterial>>,
    Method<"AddEnvironment",
           &plus_scene::AddEnvironment,
           Defaults<plus_scene::kBlack, plus_scene::kBlack, plus_scene::kBlack, 0.f, 0.f>>,
    Method<"AddPhysicCube",
           &plus_scene::AddPhysicCube,
           Outs<1>,
           Spell<1, "vx::core::Component **">,
           Defaults<Matrix4::Identity, 1.f, 1.f, 1.f, 1.f, plus_scene::kNoMaterial>>,
    Method<"AddPhysicPlane",
           &plus_scene::AddPhysicPlane,
           Outs<1>,
           Spell<1, "vx::core::Component **">,
           Defaults<Matrix4::Identity, 1000.f, 1000.f, 0.f, plus_scene::kNoMaterial>>,
    Method<"AddPhysicSphere",
           &plus_scene::AddPhysicSphere,
           Outs<1>,
           Spell<1, "vx::core::Component **">,
           Defaults<Matrix4::Identity, 0.5f, 6, 16, 1.f, plus_scene::kNoMaterial>>>;

} // namespace vx::binding
