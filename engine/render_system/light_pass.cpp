/*
 * Prepares a light for one lit pass: which of the frame's primitives it reaches, and which casters
 * each of its shadow slices needs. A PassLight snapshots the source's world matrix and values, and
 * the culling and gathering work fills its lists, on workers when there is a task system and on
 * the calling thread otherwise. WaitForLightTasks must return before those lists are read, or the
 * light is reset or destroyed, since the tasks write straight into it.
 */
#include "engine/render_system/light_pass.h"

#include "engine/math/projection.h"
#include "engine/render_system/render_system.h"
#include "engine/task_system/call_task.h"

namespace vx::render {
namespace {

// Gathers the shadow casters of one slice, the camera choosing their level of detail.
void GatherShadowCasters(const shared_array_list<IRenderable *> &renderables, const FrustumPlanes &camera_planes,
                         const Matrix4 &camera_view, ShadowSlice &slice) {
	BuildFrustumPrimitiveLists(renderables, slice.frustum_planes, slice.view, camera_planes, camera_view, slice.lists,
	                           IRenderable::ContextShadow);
}

} // namespace

PassLight::PassLight(const LightSource &source)
    : source(&source), world(source.GetWorld()), values(source.GetLightValues()) {}

PassLight::~PassLight() { ClearLists(); }

void PassLight::ClearLists() {
	for (ShadowSlice &slice : slices)
		slice.lists.Clear();
	// The reached custom primitives belong to the frame's lists.
	for (uint32_t pass = 0; pass < RenderPass::PassCount; ++pass) {
		reached.primitives[pass].clear();
		reached.custom[pass].clear();
	}
}

// ClearLists empties the whole slice array, not just the first slice_count, so nothing stays
// behind when the next light has fewer slices. Nulling the two task pointers keeps
// WaitForLightTasks from waiting on the previous pass.
void PassLight::Reset(const LightSource &new_source) {
	ClearLists();
	source = &new_source;
	world = new_source.GetWorld();
	values = new_source.GetLightValues();
	slice_count = 0;
	cull = nullptr;
	shadow_tasks = nullptr;
	shadow_map_drawn = false;
}

// Call it again whenever the slices change, as values is a copy. Distances are sent for the first
// four slices only: of six slices, numbers 4 and 5 send a view and a matrix but no distance.
void PassLight::PublishSlices() {
	values.slice_count = slice_count;
	for (uint32_t k = 0; k < slice_count; ++k) {
		values.slice_views[k] = slices[k].view.InversedFast();
		values.slice_projections[k] = slices[k].shadow_matrix;
		if (k < 4)
			values.slice_distances[k] = slices[k].split_distance;
	}
}

RenderPass::Shader PassLight::GetPassShader() const {
	using P = RenderPass;
	static constexpr P::Shader table[12] = {P::FS_PointLight,
	                                        P::FS_LinearLight,
	                                        P::FS_SpotLight,
	                                        P::FS_PointLightShadowMapping,
	                                        P::FS_LinearLightShadowMapping,
	                                        P::FS_SpotLightShadowMapping,
	                                        P::FS_PointLight,
	                                        P::FS_LinearLight,
	                                        P::FS_SpotLightProjection,
	                                        P::FS_PointLightShadowMapping,
	                                        P::FS_LinearLightShadowMapping,
	                                        P::FS_SpotLightProjectionShadowMapping};
	// The index counts on point, linear and spot being models 0, 1 and 2, in the table's column
	// order. A spot light with a shadow map and a projection gives 2 + 3 + 6 = 11, the last entry.
	// A model past ModelSpot falls back to the point column.
	const uint32_t model = values.model <= LightValues::ModelSpot ? uint32_t(values.model) : 0u;
	return table[model + 3 * (shadow_map_drawn ? 1 : 0) + 6 * (values.projection ? 1 : 0)];
}

FrustumPlanes SpotLightPlanes(const LightValues &light, const Matrix4 &world) {
	// The cone and edge angles are measured from the axis, so their sum is doubled for the full
	// field of view: 0.5 and 0.1 give 1.2. Multiplying by the inverse world matrix yields planes
	// in world space, where the boxes are.
	const Matrix44 projection =
	    ComputePerspectiveProjectionMatrix(light.z_near, light.GetEffectiveRange(),
	                                       FovToZoomFactor(2 * (light.cone_angle + light.edge_angle)), Vector2(1, 1));
	return BuildFrustumPlanesFromMatrix(projection * world.InversedFast());
}

bool LightReaches(const LightValues &light, const Vector3 &p, const FrustumPlanes &spot_planes, const MinMax &box) {
	switch (light.model) {
	case LightValues::ModelPoint: {
		const float r = light.range;
		// Written as a negation so that NaN, like zero or a negative range, counts as no limit and
		// reaches everything.
		if (!(r > 0))
			return true;
		// The comparisons are strict, so touching is not reaching: a light at x = 0 with range 5
		// misses a box starting at x = 5. A box near a corner of the cube passes though the sphere
		// misses it, which costs a draw but loses no light.
		return p.x - r < box.mx.x && p.y - r < box.mx.y && p.z - r < box.mx.z && p.x + r > box.mn.x &&
		       p.y + r > box.mn.y && p.z + r > box.mn.z;
	}
	case LightValues::ModelSpot: return ClassifyMinMax(spot_planes, box) != Outside;
	default: return true;
	}
}

void CullPrimitivesForLight(const LightValues &light, const Matrix4 &world, const PrimitiveLists &frame,
                            RenderPass::Pass pass, PrimitiveLists &reached) {
	if (pass >= RenderPass::PassCount)
		return;
	const Vector3 position = world.GetTranslation();
	// Filled for spot lights only; LightReaches does not read the planes for other models.
	FrustumPlanes planes;
	if (light.model == LightValues::ModelSpot)
		planes = SpotLightPlanes(light, world);
	for (const RenderPrimitive &p : frame.primitives[pass])
		if (LightReaches(light, position, planes, p.bounds))
			reached.primitives[pass].push_back(p);
	// Null entries are skipped. Only pointers are appended here, so the custom primitives must
	// outlive reached.
	for (CustomPrimitive *c : frame.custom[pass])
		if (c && LightReaches(light, position, planes, c->GetMinMax()))
			reached.custom[pass].push_back(c);
}

// The task holds references to light.reached and to frame, so neither may move or go away until
// WaitForLightTasks returns. Results are appended, so reached must start empty, as Reset leaves
// it.
void StartLightCull(PassLight &light, const PrimitiveLists &frame, RenderPass::Pass pass) {
	task_system *tasks = GetTaskSystem();
	// The task reads its own copy of the light: the light's slices are computed meanwhile.
	if (tasks)
		light.cull = MakeTask([values = light.values, world = light.world, &reached = light.reached, &frame, pass] {
			CullPrimitivesForLight(values, world, frame, pass, reached);
		});
	if (light.cull)
		tasks->queue(light.cull.get(), nullptr, any_task_worker, default_task_priority);
	else
		CullPrimitivesForLight(light.values, light.world, frame, pass, light.reached);
}

void WaitForLightTasks(PassLight &light) {
	task_system *tasks = GetTaskSystem();
	// Without a task system the work already ran on the calling thread, so there is nothing to
	// wait for.
	if (!tasks)
		return;
	if (light.cull)
		tasks->wait(light.cull.get());
	if (light.shadow_tasks)
		tasks->wait(light.shadow_tasks.get());
}

// The slices are computed on the calling thread and only the gathering goes to tasks. This
// function does not store set in light.shadow_tasks; the caller must do so for WaitForLightTasks
// to cover these tasks.
void BuildShadowFrustumPrimitiveLists(RenderSystem &system, const shared_array_list<IRenderable *> &renderables,
                                      PassLight &light, bool gather, task_set *set) {
	gpu::Renderer *renderer = system.GetRenderer();
	if (!renderer)
		return;
	const float size = float(system.GetShadowMapSize());
	light.slice_count = ShadowSliceCount(light.values);
	switch (light.values.model) {
	case LightValues::ModelSpot:
		BuildSpotLightShadowSlices(light.values, light.world, size, gather, light.slices);
		break;
	case LightValues::ModelPoint:
		BuildPointLightShadowSlices(light.values, light.world, size, gather, light.slices);
		break;
	case LightValues::ModelLinear:
		// Linear slices are fitted to the current camera, which is read from the renderer only
		// when there are slices to build.
		if (light.slice_count) {
			ShadowCamera camera;
			camera.view = renderer->GetViewMatrix();
			camera.projection = renderer->GetProjectionMatrix();
			camera.viewport = renderer->GetViewport();
			BuildLinearLightShadowSlices(light.values, light.world, camera, size, light.slices);
		}
		break;
	default: light.slice_count = 0; break;
	}
	// Done even when nothing is gathered, because the light values sent to the shaders need the
	// slices either way.
	light.PublishSlices();
	if (!gather)
		return;
	task_system *tasks = GetTaskSystem();
	const FrustumPlanes &camera_planes = system.GetFrustumPlanes();
	const Matrix4 camera_view = renderer->GetViewMatrix();
	for (uint32_t k = 0; k < light.slice_count; ++k) {
		ShadowSlice &slice = light.slices[k];
		// Gathering adds to the lists, so casters left from an earlier call are dropped first.
		slice.lists.Clear();
		shared_ptr<task> gathering;
		if (tasks)
			gathering = MakeTask([&renderables, camera_planes, camera_view, &slice] {
				GatherShadowCasters(renderables, camera_planes, camera_view, slice);
			});
		if (gathering)
			tasks->queue(gathering.get(), set, any_task_worker, default_task_priority);
		else
			GatherShadowCasters(renderables, camera_planes, camera_view, slice);
	}
}

} // namespace vx::render
