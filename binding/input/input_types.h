/*
 * Ties the engine's input types to the type texts and Lua class names used by the bindings,
 * through template specialisations resolved at compile time. A specialisation must be seen before
 * the first use that would instantiate its template, so sources include this header ahead of their
 * class and function lists. The class records declared at the end are collected by address into
 * the input part's class table.
 */
#pragma once

// The bound types of the input area: the system, its devices and their descriptions.

#include "binding/foundation/foundation_types.h"
#include "binding/runtime/bound_type.h"
#include "binding/runtime/class_record.h"
#include "binding/runtime/type_text.h"
#include "engine/foundation/vector.h"
#include "engine/input/device.h"
#include "engine/input/device_desc.h"
#include "engine/input/input_system.h"

// Enumerations get a type text only, with no Lua class or record here.
template <> struct vx::binding::TypeName<vx::input::Device::Type> : Named<"vx::input::Device::Type"> {};
template <> struct vx::binding::TypeName<vx::input::Device::KeyCode> : Named<"vx::input::Device::KeyCode"> {};
template <> struct vx::binding::TypeName<vx::input::Device::ButtonCode> : Named<"vx::input::Device::ButtonCode"> {};
template <> struct vx::binding::TypeName<vx::input::Device::InputCode> : Named<"vx::input::Device::InputCode"> {};
template <> struct vx::binding::TypeName<vx::input::Device::Effect> : Named<"vx::input::Device::Effect"> {};
template <> struct vx::binding::TypeName<vx::input::Device::MatrixCode> : Named<"vx::input::Device::MatrixCode"> {};

template <>
struct vx::binding::Bound<vx::input::DeviceDesc>
    : BoundAs<vx::input::DeviceDesc, "vx::input::DeviceDesc", "DeviceDesc"> {};
// A class of its own, apart from the plain Lua table that InputSystem's GetDevices returns.
template <>
struct vx::binding::Bound<vx::vector<vx::input::DeviceDesc>>
    : BoundAs<vx::vector<vx::input::DeviceDesc>, "vx::vector< vx::input::DeviceDesc >", "VectorDeviceDesc"> {};
template <>
struct vx::binding::Bound<vx::input::System> : BoundAs<vx::input::System, "vx::input::System", "InputSystem"> {};
// The one binding here that also names vx::shared_object.
template <>
struct vx::binding::Bound<vx::input::Device>
    : BoundAs<vx::input::Device, "vx::input::Device", "InputDevice", vx::shared_object> {};

namespace vx::binding {

extern ClassRecord &device_desc_class;
extern ClassRecord &vector_device_desc_class;
extern ClassRecord &input_system_class;
extern ClassRecord &input_device_class;

} // namespace vx::binding
