/*
 * Sorts a scene's renderables into a tree for static nodes and a simple list for the rest, and
 * drives drawing from both. Update dispatches UpdateFrame, which sets the background, ambient and
 * fog, gathers the renderable list, runs RenderStep and ends the frame; Render dispatches
 * RenderStep alone for a given camera. Dispatch runs a step at once or queues it for the rendering
 * worker. Immediate draws wait in the commit queue, then go into one of two immediate renderables
 * that Commit switches between.
 */
#include "engine/scene/rendering/renderable_system.h"

#include "engine/render_system/immediate_renderable.h"
#include "engine/render_system/render_material.h"
#include "engine/render_system/render_system.h"
#include "engine/scene/cameras_and_lights/camera.h"
#include "engine/scene/nodes/component.h"
#include "engine/scene/rendering/default_frame_renderer.h"
#include "engine/scene/cameras_and_lights/environment.h"
#include "engine/scene/nodes/node.h"
#include "engine/scene/rendering/octree_renderable.h"
#include "engine/scene/rendering/simple_culling_system.h"
#include "engine/scene/transforms/transform.h"
#include "engine/task_system/call_task.h"

namespace vx::core {
namespace {

const string renderable_aspect("Renderable");

// A node that can be drawn from: one with a Camera and a Transform.
bool IsCamera(const Node *node) {
	// The cast also turns away an empty slot, as a dynamic_cast of null gives null.
	return node && node->GetTransform() && dynamic_cast<const Camera *>(node->GetCachedComponent(Node::CameraSlot));
}

// A queued immediate draw: the function holds what the draw needs until it has run or is dropped.
template <class F> class QueuedDraw : public stored_call_rval<void> {
public:
	explicit QueuedDraw(F function) : function(function) {}
	void Run() override { detail::complete_with(future, function); }

private:
	F function;
};

template <class F> void QueueDraw(call_queue_mt &queue, F function) {
	queue.queue(static_cast<stored_call_rval<void> *>(new QueuedDraw<F>(function)));
}

} // namespace

// Members are initialized in the order the class declares them, so frame_renderer must stay
// declared after default_frame_renderer, whose pointer it takes.
RenderableSystem::RenderableSystem(render::RenderSystem *render_system, bool asynchronous)
    : SceneSystem("vx::core::RenderableSystem"), render_system(render_system), simple_culling(new SimpleCullingSystem),
      octree(new OctreeRenderable), immediate{shared_ptr<render::ImmediateRenderable>(new render::ImmediateRenderable),
                                              shared_ptr<render::ImmediateRenderable>(new render::ImmediateRenderable)},
      default_frame_renderer(new DefaultFrameRenderer), frame_renderer(default_frame_renderer.get()),
      asynchronous(asynchronous) {}

RenderableSystem::~RenderableSystem() = default;

const string &RenderableSystem::GetAspect() const { return renderable_aspect; }

IFrameRenderer *RenderableSystem::GetDefaultFrameRenderer() const { return default_frame_renderer.get(); }

render::ImmediateRenderable *RenderableSystem::GetCurrentImmediateRenderable() const {
	return immediate[current_immediate].get();
}

// The worker the renderer asks for, or any worker while there is no render system or no renderer.
int RenderableSystem::GetRenderingAffinity() const {
	// The task system binds an index past its last worker to the last one.
	const gpu::Renderer *renderer = render_system ? render_system->GetRenderer() : nullptr;
	return renderer ? renderer->GetTaskAffinity() : int(any_task_worker);
}

void RenderableSystem::Dispatch(void (RenderableSystem::*step)(const RenderEnvironment &)) {
	task_system *tasks = GetTaskSystem();
	// Without a task system, or when not asynchronous, the step has finished when Dispatch returns
	// and reads the live environment instead of a copy.
	if (!asynchronous || !tasks) {
		(this->*step)(render_environment);
		return;
	}
	// The step runs on its copy of the environment; the task holds the system while it waits.
	tasks->queue(MakeTask([system = shared_ptr<RenderableSystem>(this), step, environment = render_environment] {
		             (system.get()->*step)(environment);
	             }),
	             GetUpdateSet(), GetRenderingAffinity(), 0);
}

void RenderableSystem::Update(time) {
	if (render_system)
		Dispatch(&RenderableSystem::UpdateFrame);
}

void RenderableSystem::Render(Node *camera) {
	if (!camera || !render_system)
		return;
	// The camera stays in the environment after this call, so later dispatches use it until it is
	// replaced; steps already queued keep the camera they copied. RenderStep draws the list the
	// last UpdateFrame gathered and refreshes nothing itself.
	render_environment.camera = camera;
	Dispatch(&RenderableSystem::RenderStep);
}

void RenderableSystem::UpdateFrame(const RenderEnvironment &environment) {
	// Without a usable camera the whole frame is skipped, DrawFrame included.
	if (!IsCamera(environment.camera))
		return;
	render::RenderSystem &system = *render_system;
	if (const Environment *look = environment.environment) {
		system.SetBackgroundColor(look->GetBackgroundColor());
		system.SetAmbientColor(look->GetAmbientColor() * look->GetAmbientIntensity());
		system.SetFog(look->GetFogColor(), look->GetFogNear(), look->GetFogFar());
	} else {
		// The render system keeps its colours and fog between frames, so a scene without an
		// environment must overwrite what was set before.
		const Color black(0, 0, 0, 1);
		system.SetBackgroundColor(black);
		system.SetAmbientColor(black);
		system.SetFog(black, 0, 0);
	}
	// Both culling structures are brought up to date before the first gathering. The octree is
	// only marked here; it rebuilds when it is first asked for its primitives.
	octree->RefreshPending();
	simple_culling->Refresh();
	// Filled anew each frame because the immediate renderable to draw changes with every Commit.
	renderables.clear();
	renderables.push_back(simple_culling.get());
	renderables.push_back(octree.get());
	if (GetEnableImmediatePrimitives())
		renderables.push_back(immediate[current_immediate].get());
	RenderStep(environment);
	if (gpu::Renderer *renderer = system.GetRenderer())
		renderer->DrawFrame();
}

void RenderableSystem::RenderStep(const RenderEnvironment &environment) {
	// Tested again because Render dispatches this step without passing through UpdateFrame.
	if (!IsCamera(environment.camera))
		return;
	render::RenderSystem &system = *render_system;
	// Listeners of both signals run inside the step, so on the rendering worker when the system is
	// asynchronous.
	pre_render_signal.Emit(system);
	frame_renderer->RenderFrame(system, environment.light_system, environment.camera, renderables);
	post_render_signal.Emit(system);
}

void RenderableSystem::Commit() {
	// The records go before the references that keep their buffers and materials alive. The switch
	// comes before the base commit, so that queued draws run by it land in the renderable emptied
	// one commit earlier, which is the one the next UpdateFrame draws. With index 0 current, this
	// clears 0 and makes 1 current; the next commit clears 1 and returns to 0.
	immediate[current_immediate]->Clear();
	immediate_holds[current_immediate].clear();
	current_immediate = 1 - current_immediate;
	SceneSystem::Commit();
}

void RenderableSystem::AddComponent(Component *component) {
	render::IRenderable *renderable = component ? component->GetRenderable() : nullptr;
	if (!renderable)
		return;
	const Node *node = component->GetNode();
	// The static flag is read only here, so a later change of it does not move the renderable. A
	// component without a node goes to the simple list. The octree also takes the component, to
	// measure again once it has loaded.
	if (node && node->GetIsStatic())
		octree->Add(renderable, component);
	else
		simple_culling->Add(renderable);
}

void RenderableSystem::RemoveComponent(Component *component) {
	render::IRenderable *renderable = component ? component->GetRenderable() : nullptr;
	if (!renderable)
		return;
	// Both structures are asked, as the node's static flag may have changed since the component
	// was added; the octree ignores a renderable it does not hold.
	simple_culling->Remove(renderable);
	octree->Remove(renderable);
}

void RenderableSystem::SetFrameRenderer(IFrameRenderer *renderer) {
	// Null brings the default renderer back, so RenderStep always has one to call.
	frame_renderer = renderer ? renderer : static_cast<IFrameRenderer *>(default_frame_renderer.get());
}

void RenderableSystem::SetDebugRenderPassShader(render::RenderPass::Shader shader) {
	// Reaches the default renderer only; another installed frame renderer is not told of the
	// shader.
	default_frame_renderer->SetDebugRenderPassShader(shader);
}

void RenderableSystem::DrawBuffers(uint32_t index_count, gpu::Buffer *index_buffer, gpu::Buffer *vertex_buffer,
                                   const gpu::VertexLayout &layout, render::Material *material, const MinMax &bounds,
                                   const Matrix4 &world, gpu::ValueType index_type, gpu::PrimitiveType primitive_type) {
	// The queue is the system's own: its calls never outlive it, so they need no hold on it.
	QueueDraw(commit_queue,
	          [self = this, index_count, indices = shared_ptr<gpu::Buffer>(index_buffer),
	           vertices = shared_ptr<gpu::Buffer>(vertex_buffer), layout,
	           held_material = shared_ptr<render::Material>(material), bounds, world, index_type, primitive_type] {
		          self->CommitDrawBuffers(index_count, indices, vertices, layout, held_material, bounds, world,
		                                  index_type, primitive_type);
	          });
}

void RenderableSystem::DrawGeometry(render::Geometry *geometry, const Matrix4 &world) {
	QueueDraw(commit_queue,
	          [self = this, held = render::sGeometry(geometry), world] { self->CommitDrawGeometry(held, world); });
}

void RenderableSystem::CommitDrawBuffers(uint32_t index_count, shared_ptr<gpu::Buffer> index_buffer,
                                         shared_ptr<gpu::Buffer> vertex_buffer, const gpu::VertexLayout &layout,
                                         shared_ptr<render::Material> material, const MinMax &bounds,
                                         const Matrix4 &world, gpu::ValueType index_type,
                                         gpu::PrimitiveType primitive_type) {
	immediate[current_immediate]->DrawBuffers(index_count, index_buffer.get(), vertex_buffer.get(), layout,
	                                          material.get(), bounds, world, index_type, primitive_type);
	// The immediate renderable does not hold what it draws; the frame must not see it freed.
	std::vector<shared_ptr<shared_object>> &held = immediate_holds[current_immediate];
	// These references are dropped in the Commit that clears the matching immediate renderable.
	held.push_back(shared_ptr<shared_object>(index_buffer.get()));
	held.push_back(shared_ptr<shared_object>(vertex_buffer.get()));
	held.push_back(shared_ptr<shared_object>(material.get()));
}

void RenderableSystem::CommitDrawGeometry(render::sGeometry geometry, const Matrix4 &world) {
	immediate[current_immediate]->DrawGeometry(geometry.get(), world);
}

bool RenderableSystem::DrawRenderablesPicking(gpu::RenderTarget *target) {
	// Picks from the list the last UpdateFrame gathered, so a component added since is found only
	// if its culling structure already passes it on.
	return render::DrawRenderablesPicking(render_system.get(), renderables, target);
}

} // namespace vx::core
