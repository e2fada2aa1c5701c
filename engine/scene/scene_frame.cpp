// The four steps of a scene's frame.
#include "engine/foundation/log.h"
#include "engine/render_system/light_source.h"
#include "engine/render_system/render_system.h"
#include "engine/scene/cameras_and_lights/environment.h"
#include "engine/scene/rendering/render_layout_stamp.h"
#include "engine/scene/rendering/renderable_system.h"
#include "engine/scene/scene.h"
#include "engine/scene/overlays/scene_overlay.h"
#include "engine/scene/scene_system.h"

namespace vx::core {

// Takes the frame lock that WaitUpdate gives back on the same thread. Render inputs are handed
// over before any system updates, since the systems may start using them from then on.
void Scene::Update(time dt) {
	g_scene_update_signal.Emit(this);
	frame_lock.lock();
	// The engine debugger writes it on the rendering worker, under the frame lock.
	if (!(fixed_step < time::Zero))
		dt = fixed_step;
	frame_begin_signal.Emit(*this);
	HandRenderInputs();
	for (uint32_t i = 0; i < systems.size(); ++i)
		systems[i]->Update(dt);
}

// Built anew in each Update, so a camera or environment that is gone does not linger from the
// frame before.
void Scene::HandRenderInputs() {
	auto *renderable = dynamic_cast<RenderableSystem *>(GetRenderableSystem());
	if (!renderable)
		return;
	RenderableSystem::RenderEnvironment inputs;
	inputs.camera = current_camera.get();
	inputs.light_system = dynamic_cast<render::LightSystem *>(GetSystemOfType("vx::core::LightSystem"));
	for (Component *component : components)
		if (auto *environment = dynamic_cast<Environment *>(component)) {
			if (environment->GetEnabled())
				inputs.environment = environment;
			// Only the first Environment counts: when it is disabled the search still ends, and a
			// later enabled one is not used.
			break;
		}
	renderable->SetRenderEnvironment(inputs);
}

void Scene::AttachToRenderSystem(render::RenderSystem &render_system) {
	// The attached hooks come first: a render script's clear answers before the scene's listeners.
	render_attach_signal.Emit(*this, render_system);
	render_system.frame_cleared_signal.Connect(this, &Scene::OnFrameCleared);
	render_system.end_draw_frame_signal.Connect(this, &Scene::OnFrameComplete);
	render_system.renderables_drawn_signal.Connect(this, &Scene::OnRenderablesDrawn);
}

// AddSystem ties this to the end of a renderable system's frame. Without the disconnects, the
// shared render system would call this scene during another scene's frame.
void Scene::DetachFromRenderSystem(render::RenderSystem &render_system) {
	render_detach_signal.Emit(*this, render_system);
	render_system.frame_cleared_signal.DisconnectInstance(this);
	render_system.end_draw_frame_signal.DisconnectInstance(this);
	render_system.renderables_drawn_signal.DisconnectInstance(this);
}

void Scene::OnFrameCleared(render::RenderSystem &render_system) { frame_cleared_signal.Emit(*this, render_system); }

void Scene::OnFrameComplete(render::RenderSystem &render_system) { frame_complete_signal.Emit(*this, render_system); }

// Overlays come first, in component order, then the systems' debug visuals, and the listeners
// last.
void Scene::OnRenderablesDrawn(render::RenderSystem &render_system) {
	// Found by aspect; the cast keeps a component that merely claims the aspect from being drawn.
	for (uint32_t i = 0; i < components.size(); ++i)
		if (components[i]->GetAspect() == "SceneOverlay")
			if (auto *overlay = dynamic_cast<SceneOverlay *>(components[i]))
				overlay->Draw(render_system);
	for (uint32_t i = 0; i < systems.size(); ++i)
		if (systems[i]->GetDebugVisuals())
			systems[i]->DrawDebugVisuals(render_system);
	renderables_drawn_signal.Emit(*this, render_system);
}

// Stops at the first system that is not done and keeps the frame lock, so a caller polling with
// block false must call again until it answers true.
bool Scene::WaitUpdate(bool block) {
	for (uint32_t i = 0; i < systems.size(); ++i)
		if (!systems[i]->WaitUpdate(block))
			return false;
	if (frame_lock.held_here())
		frame_lock.unlock();
	return true;
}

void Scene::Commit() {
	frame_lock.lock();
	commit_lock.lock();
	// Queued changes run before the systems commit, so these work on the new content. The stamp
	// changes only when calls ran, which ends shortcuts taken from the old content.
	if (commit_queue.has_calls()) {
		commit_queue.execute_lock();
		ChangeRenderLayoutStamp();
	}
	for (uint32_t i = 0; i < systems.size(); ++i)
		systems[i]->Commit();
}

bool Scene::WaitCommit(bool block) {
	for (uint32_t i = 0; i < systems.size(); ++i)
		if (!systems[i]->WaitCommit(block))
			return false;
	if (!commit_lock.held_here())
		return true;
	if (!current_camera)
		warn("No camera in scene");
	// Released in the reverse of the order in which Commit took them.
	commit_lock.unlock();
	if (frame_lock.held_here())
		frame_lock.unlock();
	return true;
}

// All four steps stay on the calling thread, because each lock is released only by the thread
// holding it.
void Scene::UpdateAndCommitWaitAll(time dt) {
	Update(dt);
	WaitUpdate(true);
	Commit();
	WaitCommit(true);
}

// Changes queued earlier run in the same commit ahead of the clear, so a node still waiting to be
// added is added and then removed.
void Scene::Dispose() {
	Clear();
	Commit();
	WaitCommit(true);
}

} // namespace vx::core
