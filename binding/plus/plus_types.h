/*
 * Links three engine classes to their C++ and script names at compile time and declares a class
 * record for each. Code that binds one of them must include this before its first use of the
 * matching specialisation, since C++ allows none after the general template has been instantiated
 * for that type.
 */
#pragma once

// The bound types of the Plus helper layer.

#include "binding/input/input_types.h"
#include "binding/renderer/renderer_types.h"
#include "binding/render_system/render_system_types.h"
#include "binding/runtime/bound_type.h"
#include "binding/runtime/class_record.h"
#include "binding/runtime/type_text.h"
#include "binding/scene/scene_types.h"
#include "engine/plus/fps_controller.h"
#include "engine/plus/orbital_controller.h"
#include "engine/plus/plus.h"

template <> struct vx::binding::Bound<vx::Plus> : BoundAs<vx::Plus, "vx::Plus", "Plus"> {};
template <>
struct vx::binding::Bound<vx::FPSController> : BoundAs<vx::FPSController, "vx::FPSController", "FPSController"> {};
template <>
struct vx::binding::Bound<vx::OrbitalController>
    : BoundAs<vx::OrbitalController, "vx::OrbitalController", "OrbitalController"> {};
// This type gets a spelled name only; no Bound entry or class record goes with it here.
template <> struct vx::binding::TypeName<vx::Plus::AppEndCondition> : Named<"vx::Plus::AppEndCondition"> {};

namespace vx::binding {

extern ClassRecord &plus_class;
extern ClassRecord &fps_controller_class;
extern ClassRecord &orbital_controller_class;

} // namespace vx::binding
