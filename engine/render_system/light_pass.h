#pragma once

#include "engine/foundation/array_list.h"
#include "engine/foundation/shared_object.h"
#include "engine/math/frustum_planes.h"
#include "engine/render_system/light_source.h"
#include "engine/render_system/render_pass.h"
#include "engine/render_system/render_primitive.h"
#include "engine/render_system/shadow_slices.h"
#include "engine/task_system/task.h"
#include "engine/task_system/task_set.h"

#include <cstdint>

namespace vx::render {

class RenderSystem;

// A light as one lit pass draws it: its values read once, its shadow slices, the primitives it
// reaches and the tasks that find them. Light passes draw with it as their light, so that the
// light values they send carry the slices computed for this pass.
class PassLight final : public LightSource {
public:
	explicit PassLight(const LightSource &source);
	// Clears the slices' lists, whose custom primitives the gathering made. The tasks must have run.
	~PassLight() override;
	// The light for another pass, of another source: what the last one computed is emptied, the
	// lists' storage kept. The tasks must have run.
	void Reset(const LightSource &source);
	PassLight(const PassLight &) = delete;
	PassLight &operator=(const PassLight &) = delete;

	Matrix4 GetWorld() const override { return world; }
	LightValues GetLightValues() const override { return values; }

	// Copies the slices' inverse views, shadow matrices and split distances into the values sent.
	void PublishSlices();
	// The row of the light pass programs: by model, whether the shadow map is drawn, and whether a
	// projection texture is set.
	RenderPass::Shader GetPassShader() const;

	const LightSource *source;
	Matrix4 world;
	LightValues values;
	ShadowSlice slices[LightValues::max_slices];
	uint32_t slice_count = 0;
	// The primitives of the pass the light reaches, written by its cull task. Custom primitives are
	// the frame's: these lists never delete them.
	PrimitiveLists reached;
	shared_ptr<task> cull;
	// The light's shadow gathering tasks.
	shared_ptr<task_set> shadow_tasks;
	bool shadow_map_drawn = false;

private:
	void ClearLists();
};

// Whether a light lights something inside the box (world space): a point light with a range by
// the cube of its range around it, a spot light by its frustum (planes from SpotLightPlanes),
// any other light always.
bool LightReaches(const LightValues &light, const Vector3 &position, const FrustumPlanes &spot_planes,
                  const MinMax &box);
FrustumPlanes SpotLightPlanes(const LightValues &light, const Matrix4 &world);

// Appends to reached, for the pass, the frame's primitives and custom primitives the light
// reaches, in their order.
void CullPrimitivesForLight(const LightValues &light, const Matrix4 &world, const PrimitiveLists &frame,
                            RenderPass::Pass pass, PrimitiveLists &reached);

// Starts the light's cull task for the pass on any worker (at once on this thread without a task
// system or without memory for the task). The frame's lists stay unchanged until it has run.
void StartLightCull(PassLight &light, const PrimitiveLists &frame, RenderPass::Pass pass);
// Waits for the light's cull task and shadow tasks.
void WaitForLightTasks(PassLight &light);

// Computes the light's slices for a pass; when gather, starts in set one task per slice that
// gathers its shadow casters from the renderables. The renderables stay alive until set completes.
void BuildShadowFrustumPrimitiveLists(RenderSystem &system, const shared_array_list<IRenderable *> &renderables,
                                      PassLight &light, bool gather, task_set *set);

} // namespace vx::render
