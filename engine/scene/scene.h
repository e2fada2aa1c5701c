#pragma once

#include "engine/document/serialization_state.h"
#include "engine/foundation/shared_object.h"
#include "engine/foundation/signal.h"
#include "engine/scene/scene_events.h"

namespace vx::render {
class RenderSystem;
}

namespace vx::core {

class Scene;

// The save and load states a scene hands to its save and load listeners.
class SceneSerializationState : public SerializationState {
public:
	using SerializationState::SerializationState;
};
class SceneDeserializationState : public DeserializationState {
public:
	using DeserializationState::DeserializationState;
};

using NodeSignal = Signal1<NodeEvent &>;
using SceneSignal = Signal1<SceneEvent &>;
using SceneRenderSystemSignal = Signal2<Scene &, render::RenderSystem &>;
using SceneSerializationSignal = Signal1<SceneSerializationState &>;
using SceneDeserializationSignal = Signal1<SceneDeserializationState &>;

// A scene graph and the signals through which it tells what happens to it.
class Scene : public shared_object {
public:
	NodeSignal &GetNodeSignal() { return node_signal_; }
	SceneSignal &GetSceneSignal() { return scene_signal_; }
	SceneRenderSystemSignal &GetFrameClearedSignal() { return frame_cleared_signal_; }
	SceneRenderSystemSignal &GetFrameCompleteSignal() { return frame_complete_signal_; }
	SceneRenderSystemSignal &GetRenderablesDrawnSignal() { return renderables_drawn_signal_; }
	SceneSerializationSignal &GetSaveSignal() { return save_signal_; }
	SceneDeserializationSignal &GetLoadSignal() { return load_signal_; }

private:
	NodeSignal node_signal_;
	SceneSignal scene_signal_;
	SceneRenderSystemSignal frame_cleared_signal_;
	SceneRenderSystemSignal frame_complete_signal_;
	SceneRenderSystemSignal renderables_drawn_signal_;
	SceneSerializationSignal save_signal_;
	SceneDeserializationSignal load_signal_;
};

} // namespace vx::core
