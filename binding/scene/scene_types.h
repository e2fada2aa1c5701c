/*
 * Describes the scene's C++ types to the binding at compile time and declares the records of their
 * Lua classes. A Bound specialization gives a type its C++ text, its Lua name and, where it has
 * one, its bound base; a Class declaration in a source file builds on that and yields the record,
 * which scene_part.cpp puts in the namespace table. Enums get a type text only, and PushType picks
 * the class of a component or system from the object. A specialization has to be seen before its
 * type is first used in a binding, so wrappers include this header rather than repeat its entries.
 */
#pragma once

// The bound types of the scene that other areas' wrappers take or give: nodes, the scene and its
// events and states, components, systems and the component factory, script errors and frame
// renderers.

#include "binding/document/document_types.h"
#include "binding/foundation/foundation_types.h"
#include "binding/render_system/render_system_types.h"
#include "binding/runtime/bound_type.h"
#include "binding/runtime/class_record.h"
#include "binding/runtime/results.h"
#include "binding/runtime/type_text.h"
#include "engine/foundation/array_list.h"
#include "engine/foundation/bitflag.h"
#include "engine/foundation/future.h"
#include "engine/foundation/list.h"
#include "engine/scene/nodes/component.h"
#include "engine/scene/nodes/component_factory.h"
#include "engine/scene/rendering/frame_renderer.h"
#include "engine/scene/documents/group.h"
#include "engine/scene/nodes/node.h"
#include "engine/scene/nodes/node_event.h"
#include "engine/scene/scene.h"
#include "engine/scene/documents/scene_deserialization_context.h"
#include "engine/scene/scene_event.h"
#include "engine/scene/documents/scene_serialization_context.h"
#include "engine/scene/scene_system.h"
#include "engine/scene_script/script_error.h"

// The fourth argument is the C++ base, here shared_object, which has to be a bound type too.
template <>
struct vx::binding::Bound<vx::core::Node> : BoundAs<vx::core::Node, "vx::core::Node", "Node", vx::shared_object> {};
template <>
struct vx::binding::Bound<vx::core::Scene> : BoundAs<vx::core::Scene, "vx::core::Scene", "Scene", vx::shared_object> {};
// No base is given: unlike Node and Scene, an event is not bound as a shared_object. NodeSignal
// passes it to listeners by reference.
template <>
struct vx::binding::Bound<vx::core::NodeEvent> : BoundAs<vx::core::NodeEvent, "vx::core::NodeEvent", "NodeEvent"> {};
template <>
struct vx::binding::Bound<vx::core::SceneEvent> : BoundAs<vx::core::SceneEvent, "vx::core::SceneEvent", "SceneEvent"> {
};
// The Lua name departs from the C++ one: scripts see SceneSaveState, while the type text keeps
// SceneSerializationState. The base is the general SerializationState, so a scene's state also
// fits where that one is taken.
template <>
struct vx::binding::Bound<vx::core::SceneSerializationState> : BoundAs<vx::core::SceneSerializationState,
                                                                       "vx::core::SceneSerializationState",
                                                                       "SceneSaveState",
                                                                       vx::SerializationState> {};
template <>
struct vx::binding::Bound<vx::core::SceneDeserializationState> : BoundAs<vx::core::SceneDeserializationState,
                                                                         "vx::core::SceneDeserializationState",
                                                                         "SceneLoadState",
                                                                         vx::DeserializationState> {};
// The contexts follow the same Save and Load naming as the states but have no bound base, so a
// context does not stand in for a state.
template <>
struct vx::binding::Bound<vx::core::SceneSerializationContext>
    : BoundAs<vx::core::SceneSerializationContext, "vx::core::SceneSerializationContext", "SceneSaveContext"> {};
template <>
struct vx::binding::Bound<vx::core::SceneDeserializationContext>
    : BoundAs<vx::core::SceneDeserializationContext, "vx::core::SceneDeserializationContext", "SceneLoadContext"> {};
template <>
struct vx::binding::Bound<vx::core::ScriptError>
    : BoundAs<vx::core::ScriptError, "vx::core::ScriptError", "ScriptError"> {};
template <>
struct vx::binding::Bound<vx::core::IFrameRenderer>
    : BoundAs<vx::core::IFrameRenderer, "vx::core::IFrameRenderer", "IFrameRenderer", vx::shared_object> {};

// The base that Transform, Camera, Light, SceneOverlay and others name in their own Bound entries,
// so it has to be bound for theirs to work.
template <>
struct vx::binding::Bound<vx::core::Component>
    : BoundAs<vx::core::Component, "vx::core::Component", "Component", vx::shared_object> {};
template <>
struct vx::binding::Bound<vx::core::SceneSystem>
    : BoundAs<vx::core::SceneSystem, "vx::core::SceneSystem", "SceneSystem", vx::shared_object> {};
// Opaque to scripts: an Instance hands it out, nothing else reads it.
template <>
struct vx::binding::Bound<vx::core::Group> : BoundAs<vx::core::Group, "vx::core::Group", "Group", vx::shared_object> {};
template <>
struct vx::binding::Bound<vx::core::ComponentInfo>
    : BoundAs<vx::core::ComponentInfo, "vx::core::ComponentInfo", "ComponentInfo", vx::shared_object> {};
// Bound without a base. Scripts reach the process's factory through vx::core::GetComponentFactory,
// which is not marked Owned.
template <>
struct vx::binding::Bound<vx::core::ComponentFactory>
    : BoundAs<vx::core::ComponentFactory, "vx::core::ComponentFactory", "ComponentFactory"> {};
// The template's text could not serve as a Lua identifier, so the instance gets a plain name of
// its own, as the lists, future and signals below do.
template <>
struct vx::binding::Bound<vx::bitflag<vx::core::ComponentCompatibility>>
    : BoundAs<vx::bitflag<vx::core::ComponentCompatibility>,
              "vx::bitflag< vx::core::ComponentCompatibility >",
              "ComponentCompatibilityBitflag"> {};

template <>
struct vx::binding::Bound<vx::shared_list<vx::core::Node *>>
    : BoundAs<vx::shared_list<vx::core::Node *>, "vx::shared_list< vx::core::Node * >", "NodeList"> {};
// ScenePicking's Pick spells this same text by hand, with " &" added, for its output list. Keep
// the spacing inside the angle brackets alike in both places.
template <>
struct vx::binding::Bound<vx::shared_array_list<vx::core::Node *>>
    : BoundAs<vx::shared_array_list<vx::core::Node *>, "vx::shared_array_list< vx::core::Node * >", "NodeArrayList"> {};
template <>
struct vx::binding::Bound<vx::shared_list<vx::core::Component *>>
    : BoundAs<vx::shared_list<vx::core::Component *>, "vx::shared_list< vx::core::Component * >", "ComponentList"> {};
template <>
struct vx::binding::Bound<vx::shared_array_list<vx::core::Component *>>
    : BoundAs<vx::shared_array_list<vx::core::Component *>,
              "vx::shared_array_list< vx::core::Component * >",
              "ComponentArrayList"> {};
// Despite its shorter name this is a shared_array_list, like NodeArrayList and ComponentArrayList,
// and not a shared_list.
template <>
struct vx::binding::Bound<vx::shared_array_list<vx::core::ComponentInfo *>>
    : BoundAs<vx::shared_array_list<vx::core::ComponentInfo *>,
              "vx::shared_array_list< vx::core::ComponentInfo * >",
              "ComponentInfoList"> {};

// An enum gets no class and no record, only the text that names it as a type; its values reach
// scripts as constants of the namespace table.
template <>
struct vx::binding::TypeName<vx::core::ComponentCompatibility> : Named<"vx::core::ComponentCompatibility"> {};
template <> struct vx::binding::TypeName<vx::core::ComponentState> : Named<"vx::core::ComponentState"> {};
template <> struct vx::binding::TypeName<vx::core::NodeEvent::Event> : Named<"vx::core::NodeEvent::Event"> {};
// SceneEvent's constructor takes this enum as its first argument, before the scene.
template <> struct vx::binding::TypeName<vx::core::SceneEvent::Event> : Named<"vx::core::SceneEvent::Event"> {};

// BoundInstance takes a text as its fourth argument where BoundAs takes a base: the pointer
// spelling, which is the second argument with " *" added. The two have to change together.
template <>
struct vx::binding::Bound<vx::future<vx::core::Node *>> : BoundInstance<vx::future<vx::core::Node *>,
                                                                        "vx::future< vx::core::Node * >",
                                                                        "FutureNode",
                                                                        "vx::future< vx::core::Node * > *"> {};

// The type text spells out the signal template and its payload, while the Lua name stays short.
// The payload has to agree with the one given to SignalClass in scene_signals.cpp, here NodeEvent
// &.
template <>
struct vx::binding::Bound<vx::core::NodeSignal>
    : BoundAs<vx::core::NodeSignal, "vx::Signal1< vx::core::NodeEvent & >", "NodeSignal"> {};
template <>
struct vx::binding::Bound<vx::core::SceneSignal>
    : BoundAs<vx::core::SceneSignal, "vx::Signal1< vx::core::SceneEvent & >", "SceneSignal"> {};
// The one signal here with two payloads, the scene first and the render system second; SignalClass
// lists them in the same order.
template <>
struct vx::binding::Bound<vx::core::SceneRenderSystemSignal>
    : BoundAs<vx::core::SceneRenderSystemSignal,
              "vx::Signal2< vx::core::Scene &,vx::render::RenderSystem & >",
              "SceneRenderSystemSignal"> {};
template <>
struct vx::binding::Bound<vx::core::SceneSerializationSignal>
    : BoundAs<vx::core::SceneSerializationSignal,
              "vx::Signal1< vx::core::SceneSerializationState & >",
              "SceneSerializationSignal"> {};
template <>
struct vx::binding::Bound<vx::core::SceneDeserializationSignal>
    : BoundAs<vx::core::SceneDeserializationSignal,
              "vx::Signal1< vx::core::SceneDeserializationState & >",
              "SceneDeserializationSignal"> {};
// The payload is a plain ScriptError with no reference, unlike the other signals.
// Signal1<ScriptError> and Signal1<ScriptError &> are different types, so adding the & on one side
// only would leave the signal without its Bound entry.
template <>
struct vx::binding::Bound<vx::Signal1<vx::core::ScriptError>>
    : BoundAs<vx::Signal1<vx::core::ScriptError>, "vx::Signal1< vx::core::ScriptError >", "ScriptErrorSignal"> {};

namespace vx::binding {

// Components and systems reach Lua as the bound class of their own registered type (Transform,
// TransformSystem...), or as the base class while that class has none.
template <> struct PushType<core::Component> { static TypeInfo *Of(const core::Component *component); };
// The object is passed in because the static type says too little: a TransformSystem given as a
// SceneSystem pointer still reaches scripts with its own methods.
template <> struct PushType<core::SceneSystem> { static TypeInfo *Of(const core::SceneSystem *system); };

// These references let other source files name a record without seeing the Class type behind it,
// which a source file can then keep in an unnamed namespace, as scene_event.cpp does.
extern ClassRecord &node_class;
extern ClassRecord &scene_class;
extern ClassRecord &scene_event_class;
extern ClassRecord &node_event_class;
extern ClassRecord &component_class;
extern ClassRecord &scene_system_class;
extern ClassRecord &component_info_class;
extern ClassRecord &component_factory_class;
extern ClassRecord &component_compatibility_bitflag_class;
// NodeList, NodeArrayList, ComponentList, ComponentArrayList and ComponentInfoList.
extern ClassRecord *const scene_list_classes[5];
extern ClassRecord &frame_renderer_class;
extern ClassRecord &group_class;
extern ClassRecord &target_class;
extern ClassRecord &instance_class;
// The Bound entry for ScenePicking sits in scene_picking.cpp, so a wrapper elsewhere that takes or
// gives one would need that entry moved to a header first.
extern ClassRecord &scene_picking_class;
extern ClassRecord &node_future_class;
// The signals of scenes and of scene scripts.
extern ClassRecord *const scene_signal_classes[6];
// SceneSaveState, SceneLoadState, SceneSaveContext and SceneLoadContext.
extern ClassRecord *const scene_document_classes[4];
// PostProcessComponent, then SharpenPostProcess, RadialBlurPostProcess,
// ChromaticDispersionPostProcess and HSLPostProcess.
extern ClassRecord *const post_process_classes[5];

} // namespace vx::binding
