#pragma once

#include "engine/document/serialization_state.h"

namespace vx::core {

class Scene;
class SceneSerializationContext;
class SceneDeserializationContext;

// What a scene hands to its save listeners, valid only while they are called: the document being
// written (inside its "Scene" scope), the save's context and the scene.
class SceneSerializationState : public SerializationState {
public:
	SceneSerializationState(IDocumentWriter *writer = nullptr, SceneSerializationContext *context = nullptr,
	                        Scene *scene = nullptr)
	    : SerializationState(writer), writer(writer), context(context), scene(scene) {}
	Scene *GetScene() const { return scene; }

	IDocumentWriter *writer;
	SceneSerializationContext *context;
	Scene *scene;
};

// The same for load listeners: the document being read, positioned in its "Scene" scope.
class SceneDeserializationState : public DeserializationState {
public:
	SceneDeserializationState(IDocumentReader *reader = nullptr, SceneDeserializationContext *context = nullptr,
	                          Scene *scene = nullptr)
	    : DeserializationState(reader), reader(reader), context(context), scene(scene) {}
	Scene *GetScene() const { return scene; }

	IDocumentReader *reader;
	SceneDeserializationContext *context;
	Scene *scene;
};

} // namespace vx::core
