#pragma once

// The render step of a scene's frame as the renderable system runs it, for the script tests: the
// scene's script hooks join the render system's frame signals, one frame is drawn (no renderable)
// and presented, and the hooks leave. Runs on the thread that owns the graphics context.

#include "engine/picture/picture.h"
#include "engine/render_system/render_system.h"
#include "engine/scene/scene.h"
#include "engine/scene_script/script_system.h"

namespace vx::test {

inline void DrawSceneFrame(core::Scene &scene, render::RenderSystem &render_system) {
	gpu::Renderer *renderer = render_system.GetRenderer();
	renderer->SetRenderTarget(nullptr);
	core::ScriptSystem *scripts = core::GetScriptSystem(scene);
	if (scripts)
		scripts->ConnectRenderHooks(render_system);
	render_system.BeginDrawFrame();
	render_system.DrawRenderables(shared_array_list<render::IRenderable *>(), nullptr);
	render_system.EndDrawFrame();
	if (scripts)
		scripts->DisconnectRenderHooks(render_system);
}

// The frame as composed, read back from the render system's compose target.
inline Picture ComposedFrame(render::RenderSystem &render_system) {
	Picture picture;
	render_system.GetRenderer()->CaptureTexture(render_system.GetComposeTexture(0), picture);
	return picture;
}

} // namespace vx::test
