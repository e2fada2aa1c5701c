#pragma once

#include "engine/foundation/array_list.h"
#include "engine/foundation/signal.h"
#include "engine/math/matrix4.h"
#include "engine/math/min_max.h"
#include "engine/render_system/render_pass.h"
#include "engine/render_system/render_geometry.h"
#include "engine/renderer/buffer.h"
#include "engine/renderer/render_target.h"
#include "engine/renderer/value_type.h"
#include "engine/renderer/vertex_layout.h"
#include "engine/scene/scene_system.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace vx::render {
class ImmediateRenderable;
class LightSystem;
class Material;
class RenderSystem;
} // namespace vx::render

namespace vx::core {

class DefaultFrameRenderer;
class Environment;
class IFrameRenderer;
class Node;
class OctreeRenderable;
class SimpleCullingSystem;

// Draws the scene. It files the renderable of every component that has one in the octree of
// static renderables (the node's static flag, read once when the component arrives) or in the
// simple culling system, and once per frame, on the renderer's worker, hands the scene's
// environment to the render system, lets the frame renderer draw the culling structures and the
// immediate draws through it and ends the frame with the renderer's DrawFrame. Components are not
// bound to it: their setters keep applying at once.
//
// Immediate draws (DrawBuffers, DrawGeometry) show in exactly one frame: they wait in the
// system's queue until the next commit, which runs them into the immediate renderable that the
// next update draws and the commit after clears.
class RenderableSystem : public SceneSystem {
public:
	// What one frame is drawn from, copied into the frame's task.
	struct RenderEnvironment {
		// Null, or a node without a Camera or a Transform: nothing is drawn.
		Node *camera = nullptr;
		render::LightSystem *light_system = nullptr;
		// The scene's Environment when it has an enabled one.
		Environment *environment = nullptr;
	};

	// Asynchronous: the frame is drawn by a task on the renderer's worker; otherwise at once, on
	// the updating thread. A null render system draws nothing.
	explicit RenderableSystem(render::RenderSystem *render_system, bool asynchronous = true);
	~RenderableSystem() override;

	const string &GetAspect() const override;
	void Update(time dt) override;
	// Clears the immediate renderable drawn last, makes the other one current, then runs the
	// queued immediate draws into it in the commit task.
	void Commit() override;
	void AddComponent(Component *component) override;
	void RemoveComponent(Component *component) override;
	void DrawDebugPanel(render::RenderSystem &render_system) override;
	void DrawDebugVisuals(render::RenderSystem &render_system) override;

	// Draws through the frame renderer from the camera, without rebuilding the renderables list,
	// handing over the environment or ending the frame. Null does nothing.
	void Render(Node *camera);
	// Null installs the default frame renderer. At once: for the main thread between frames.
	void SetFrameRenderer(IFrameRenderer *frame_renderer);
	IFrameRenderer *GetFrameRenderer() const { return frame_renderer.get(); }
	IFrameRenderer *GetDefaultFrameRenderer() const;
	// Only the default frame renderer takes it; ShaderCount draws normally again.
	void SetDebugRenderPassShader(render::RenderPass::Shader shader = render::RenderPass::ShaderCount);

	// Queued until the next commit; the call holds the buffers, the material and the geometry.
	void DrawBuffers(uint32_t index_count, gpu::Buffer *index_buffer, gpu::Buffer *vertex_buffer,
	                 const gpu::VertexLayout &layout, render::Material *material, const MinMax &bounds,
	                 const Matrix4 &world, gpu::ValueType index_type = gpu::ValueUShort,
	                 gpu::PrimitiveType primitive_type = gpu::PrimitiveTriangle);
	void DrawGeometry(render::Geometry *geometry, const Matrix4 &world);

	// The render system's picking draw of the renderables of the last frame into the target.
	bool DrawRenderablesPicking(gpu::RenderTarget *target);

	void SetRenderEnvironment(const RenderEnvironment &environment) { render_environment = environment; }
	const RenderEnvironment &GetRenderEnvironment() const { return render_environment; }
	render::RenderSystem *GetRenderSystem() const { return render_system.get(); }
	SimpleCullingSystem *GetSimpleCullingSystem() const { return simple_culling.get(); }
	OctreeRenderable *GetOctree() const { return octree.get(); }
	render::ImmediateRenderable *GetCurrentImmediateRenderable() const;
	const shared_array_list<render::IRenderable *> &GetRenderables() const { return renderables; }
	bool IsAsynchronous() const { return asynchronous; }

	bool GetEnableImmediatePrimitives() const { return enable_immediate.load(std::memory_order_relaxed); }
	void SetEnableImmediatePrimitives(bool on) { enable_immediate.store(on, std::memory_order_relaxed); }
	bool GetDrawSimpleCullingSystem() const { return draw_simple_culling.load(std::memory_order_relaxed); }
	void SetDrawSimpleCullingSystem(bool on) { draw_simple_culling.store(on, std::memory_order_relaxed); }
	// Shown and toggled; draws nothing.
	bool GetDrawOctreeCullingSystem() const { return draw_octree.load(std::memory_order_relaxed); }
	void SetDrawOctreeCullingSystem(bool on) { draw_octree.store(on, std::memory_order_relaxed); }

	// The frame's steps, for its tasks.
	void UpdateFrame(const RenderEnvironment &environment);
	void RenderStep(const RenderEnvironment &environment);
	// The applying bodies of the immediate draws.
	void CommitDrawBuffers(uint32_t index_count, shared_ptr<gpu::Buffer> index_buffer,
	                       shared_ptr<gpu::Buffer> vertex_buffer, const gpu::VertexLayout &layout,
	                       shared_ptr<render::Material> material, const MinMax &bounds, const Matrix4 &world,
	                       gpu::ValueType index_type, gpu::PrimitiveType primitive_type);
	void CommitDrawGeometry(render::sGeometry geometry, const Matrix4 &world);

	// Emitted on the drawing thread around each frame renderer's frame.
	Signal1<render::RenderSystem &> pre_render_signal;
	Signal1<render::RenderSystem &> post_render_signal;

private:
	// The renderer's worker for this system's tasks, or any worker without a renderer.
	int GetRenderingAffinity() const;
	// Queues the step as a task on the renderer's worker, or runs it at once.
	void Dispatch(void (RenderableSystem::*step)(const RenderEnvironment &));

	RenderEnvironment render_environment;
	shared_ptr<render::RenderSystem> render_system;
	shared_ptr<SimpleCullingSystem> simple_culling;
	shared_ptr<OctreeRenderable> octree;
	shared_ptr<render::ImmediateRenderable> immediate[2];
	// What each immediate renderable's buffer draws use, held until it is cleared.
	std::vector<shared_ptr<shared_object>> immediate_holds[2];
	uint32_t current_immediate = 0;
	shared_array_list<render::IRenderable *> renderables;
	shared_ptr<DefaultFrameRenderer> default_frame_renderer;
	shared_ptr<IFrameRenderer> frame_renderer;
	bool asynchronous;
	std::atomic<bool> enable_immediate{true};
	std::atomic<bool> draw_simple_culling{false};
	std::atomic<bool> draw_octree{false};
};

} // namespace vx::core
