#pragma once

#include "engine/document/serialization_state.h"

namespace vx::core {

// The save and load states a scene hands to its save and load listeners.
class SceneSerializationState : public SerializationState {
public:
	using SerializationState::SerializationState;
};
class SceneDeserializationState : public DeserializationState {
public:
	using DeserializationState::DeserializationState;
};

} // namespace vx::core
