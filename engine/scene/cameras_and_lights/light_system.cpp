#include "engine/scene/cameras_and_lights/light_system.h"

#include "engine/imgui/dear_imgui.h"
#include "engine/render_system/render_system.h"
#include "engine/scene/cameras_and_lights/light.h"
#include "engine/scene/nodes/node.h"
#include "engine/scene/transforms/transform.h"
#include "engine/scene/transforms/transform_system.h"

#include <algorithm>
#include <cstdio>

namespace vx::core {

namespace {

const string light_system_aspect("Light");

} // namespace

LightSystem::LightSystem() : SceneSystem("vx::core::LightSystem") {}

LightSystem::~LightSystem() = default;

const string &LightSystem::GetAspect() const { return light_system_aspect; }

void LightSystem::AddComponent(Component *component) {
	if (!component || component->GetSceneSystem() || component->GetAspect() != "Light")
		return;
	// Another class answering the aspect has none of a light's values to cull by.
	Light *light = dynamic_cast<Light *>(component);
	if (!light)
		return;
	light->culling_index = uint32_t(entries.size());
	entries.push_back(Entry{shared_ptr<Node>(component->GetNode()), shared_ptr<Light>(light)});
	cullables.push_back(MakeCullable(entries.back()));
	SceneSystem::AddComponent(component);
}

void LightSystem::RemoveComponent(Component *component) {
	if (!component || component->GetSceneSystem() != this)
		return;
	const Node *node = component->GetNode();
	// Unbind first: the entry may hold the last reference on the light.
	SceneSystem::RemoveComponent(component);
	// A light attached to no node leaves alone; a node leaves with every entry it has. The records
	// of the others stay as they are, closed up in the same order.
	uint32_t kept = 0;
	for (uint32_t i = 0; i < entries.size(); ++i) {
		const Entry &entry = entries[i];
		if (entry.node.get() == node && (node || entry.light.get() == component))
			continue;
		if (kept != i) {
			entries[kept] = std::move(entries[i]);
			cullables[kept] = cullables[i];
		}
		entries[kept].light->culling_index = kept;
		++kept;
	}
	entries.resize(kept);
	cullables.resize(kept);
}

LightSystem::Cullable LightSystem::MakeCullable(const Entry &entry) {
	const Light &light = *entry.light;
	const Transform *transform = entry.node ? entry.node->GetTransform() : nullptr;
	const float range = light.GetRange();
	const TransformSystem *system = transform && range > 0 ? transform->GetTransformSystem() : nullptr;
	return Cullable{system,
	                transform,
	                transform ? transform->GetSlot() : 0,
	                uint32_t(light.GetModel()),
	                range,
	                range + light.GetClipDistance(),
	                light.GetZNear(),
	                2 * (light.GetConeAngle() + light.GetEdgeAngle())};
}

void LightSystem::RefreshEntry(const Light &light) {
	const uint32_t index = light.culling_index;
	if (index < entries.size() && entries[index].light.get() == &light)
		cullables[index] = MakeCullable(entries[index]);
}

Node *LightSystem::GetLightNode(uint32_t index) const {
	return index < entries.size() ? entries[index].node.get() : nullptr;
}

namespace {

// Whether a light of range above 0 placed by world, not too far from the view, may light it. A
// spot light's frustum reaches as far as its range, as ComputeSpotLightFrustum makes it. Kept out
// of the culling loop: few lights get this far, and the loop keeps its values in registers.
template <class Values>
[[gnu::noinline]] bool ReachesPlanes(const Values &light, const Matrix4 &world, const FrustumPlanes &planes) {
	if (light.model == Light::Model_Point)
		return ClassifySphere(planes, world.GetTranslation(), light.range) != Outside;
	if (light.model == Light::Model_Spot) {
		Vector3 corners[8];
		GetFrustumCorners(MakePerspectiveFrustum(light.z_near, light.range, light.spot_angle, Vector2(1, 1), world),
		                  corners);
		return ClassifyPoint(planes, 8, corners, 0) != Outside;
	}
	return true;
}

// The same with the distance cut first, for a light placed by its Transform's local matrix.
template <class Values>
[[gnu::noinline]] bool ReachesFromLocal(const Values &light, const Transform &transform, const Vector3 *view_point,
                                        const FrustumPlanes &planes) {
	const Matrix4 world = transform.GetLocal();
	if (view_point && (world.GetTranslation() - *view_point).Len() >= light.reach)
		return false;
	return ReachesPlanes(light, world, planes);
}

} // namespace

template <class Emit> void LightSystem::Cull(const Vector3 *view_point, const FrustumPlanes &planes, Emit emit) const {
	// The matrices of the last system met, read where it keeps them: they move only when that
	// system takes new transforms, never while a view is culled.
	const TransformSystem *last = nullptr;
	const Matrix4 *worlds = nullptr;
	const Vector3 view = view_point ? *view_point : Vector3::Zero;
	const Cullable *const first = cullables.data();
	const Cullable *const end = first + cullables.size();
	for (const Cullable *light = first; light != end; ++light) {
		// Most lights of a large scene are too far from the view: they are passed over here, in a
		// loop that reads only their records and matrices. It stops at any other light.
		if (view_point && last) {
			while (light != end && light->system == last &&
			       (worlds[light->slot].GetTranslation() - view).Len() >= light->reach)
				++light;
			if (light == end)
				return;
		}
		// Nothing places a light without a Transform.
		if (!light->transform)
			continue;
		if (light->range > 0) {
			if (!light->system) {
				if (!ReachesFromLocal(*light, *light->transform, view_point, planes))
					continue;
			} else {
				if (light->system != last) {
					last = light->system;
					worlds = last->GetWorldData();
				}
				const Matrix4 &world = worlds[light->slot];
				if (view_point && (world.GetTranslation() - view).Len() >= light->reach)
					continue;
				if (!ReachesPlanes(*light, world, planes))
					continue;
			}
		}
		if (!emit(entries[size_t(light - first)]))
			return;
	}
}

void LightSystem::CullLights(const Vector3 &view_point, const FrustumPlanes &planes, shared_array_list<Node *> &out,
                             uint32_t maximum) const {
	Cull(&view_point, planes, [&](const Entry &entry) {
		out.push_back(entry.node.get());
		return out.size() != maximum;
	});
}

void LightSystem::CullLights(const FrustumPlanes &planes, std::vector<const render::LightSource *> &lights) {
	Cull(nullptr, planes, [&](const Entry &entry) {
		lights.push_back(entry.light.get());
		return true;
	});
}

void LightSystem::CullLightsSeenFrom(const Vector3 &view_point, const FrustumPlanes &planes,
                                     std::vector<const render::LightSource *> &lights) {
	Cull(&view_point, planes, [&](const Entry &entry) {
		lights.push_back(entry.light.get());
		return true;
	});
}

LightSystem::PanelValue LightSystem::GetDebugPanelValue() const {
	char count[16];
	std::snprintf(count, sizeof(count), "%d", int(entries.size()));
	return {"# Lights", string(count)};
}

void LightSystem::DrawDebugPanel(render::RenderSystem &) {
	DearImGui *gui = GetDearImGui();
	if (!gui)
		return;
	const PanelValue count = GetDebugPanelValue();
	gui->LabelText(count.label, count.value.c_str());
	SetDebugVisuals(gui->Checkbox("Draw debug visuals", GetDebugVisuals()));
	if (GetDebugVisuals()) {
		gui->Indent();
		SetDrawSpotFrustum(gui->Checkbox("Draw spot frustum", GetDrawSpotFrustum()));
		gui->Unindent();
	}
}

void LightSystem::DrawDebugVisuals(render::RenderSystem &render_system) {
	if (!GetDrawSpotFrustum())
		return;
	// Near rectangle, far rectangle, then the four edges between them.
	static constexpr uint8_t edges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
	                                         {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
	for (const Entry &entry : entries) {
		const Transform *transform = entry.node ? entry.node->GetTransform() : nullptr;
		if (!transform || entry.light->GetModel() != Light::Model_Spot)
			continue;
		Vector3 corners[8];
		GetFrustumCorners(ComputeSpotLightFrustum(*entry.light, transform->GetWorld()), corners);
		Vector3 lines[24];
		for (int i = 0; i < 12; ++i) {
			lines[2 * i] = corners[edges[i][0]];
			lines[2 * i + 1] = corners[edges[i][1]];
		}
		render_system.DrawLineAuto(12, lines, nullptr, nullptr, nullptr);
	}
}

Frustum ComputeSpotLightFrustum(const Light &light, const Matrix4 &world) {
	return MakePerspectiveFrustum(light.GetZNear(), light.GetEffectiveRange(),
	                              2 * (light.GetConeAngle() + light.GetEdgeAngle()), Vector2(1, 1), world);
}

Frustum ComputeSpotLightFrustum(const Node &light_node) {
	const Light *light = dynamic_cast<const Light *>(light_node.GetCachedComponent(Node::LightSlot));
	if (!light)
		return Frustum();
	const Transform *transform = light_node.GetTransform();
	return ComputeSpotLightFrustum(*light, transform ? transform->GetWorld() : Matrix4::Identity);
}

} // namespace vx::core
