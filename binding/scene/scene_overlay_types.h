/*
 * Ties the two overlay classes to their C++ type text, Lua name and base class at compile time,
 * and declares the records that the scene's class table lists.
 */
#pragma once

// The bound types of the scene overlays: the abstract overlay and its simple graphic form.

#include "binding/scene/scene_types.h"
#include "engine/scene/overlays/scene_overlay.h"
#include "engine/scene/overlays/simple_graphic_scene_overlay.h"

template <>
struct vx::binding::Bound<vx::core::SceneOverlay>
    : BoundAs<vx::core::SceneOverlay, "vx::core::SceneOverlay", "SceneOverlay", vx::core::Component> {};
// Naming SceneOverlay as the base makes the chain SimpleGraphicSceneOverlay, SceneOverlay,
// Component, shared_object, matching the C++ inheritance.
template <>
struct vx::binding::Bound<vx::core::SimpleGraphicSceneOverlay> : BoundAs<vx::core::SimpleGraphicSceneOverlay,
                                                                         "vx::core::SimpleGraphicSceneOverlay",
                                                                         "SimpleGraphicSceneOverlay",
                                                                         vx::core::SceneOverlay> {};

namespace vx::binding {

extern ClassRecord &scene_overlay_class;
extern ClassRecord &simple_graphic_scene_overlay_class;

} // namespace vx::binding
