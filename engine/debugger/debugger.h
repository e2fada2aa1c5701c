#pragma once

#include "engine/foundation/log.h"

namespace vx {

namespace gpu {
class Renderer;
}
namespace core {
class Scene;
}

// The engine debugger: the engine's own GUI windows over the renderer, the render system and its
// caches, the log and a running scene, drawn into the GUI frame at each shown frame while the
// debugger's visible flag is set (GetEnableDebugger). Its state lives for the whole process.

// Shows the debugger with the windows of the scene it shows, and pauses that scene (its updates get
// a zero time step); false only lets the scene run again.
void DebuggerPauseScene(bool pause);

// Called by the host's renderer hooks, between the input update and the GUI (the reverse on
// deletion): the show-frame listener joins that renderer; the log and scene listeners are
// connected while at least one renderer is hooked up.
void DebuggerConnectRenderer(gpu::Renderer &renderer);
void DebuggerDisconnectRenderer(gpu::Renderer &renderer);

// The listeners. The scene list holds the scenes made while the debugger is hooked up, in creation
// order; the destroyed listener waits until a drawing that reads the scene has ended.
void DebuggerOnSceneCreated(core::Scene *scene);
void DebuggerOnSceneDestroyed(core::Scene *scene);
void DebuggerOnSceneUpdated(core::Scene *scene);
// Appends each message and a line feed to the log text, which grows until "Clear".
void DebuggerOnLog(const log_queue &entries);
// On the rendering worker: the menu bar and the windows, under the GUI lock.
void DebuggerOnShowFrame(gpu::Renderer &renderer);

} // namespace vx
