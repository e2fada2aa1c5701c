#pragma once

namespace vx::core {

class ComponentFactory;

// The registrations of the engine's own component kinds, run by start-up in this order. A kind
// whose class does not exist yet is registered all the same, with a factory that makes nothing.
void RegisterCoreComponents(ComponentFactory &factory);
void RegisterPostProcessComponents(ComponentFactory &factory);
// Each forwards to the physics plug-in; without one they make nothing.
void RegisterPhysicComponents(ComponentFactory &factory);

} // namespace vx::core
