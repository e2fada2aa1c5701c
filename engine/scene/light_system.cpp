/*
 * Keeps a scene's lights and picks out those that may light a view. Two arrays run in parallel:
 * one holds references on node and light, the other a flat copy of the values that culling reads,
 * so an index must mean the same light in both. A light or node that changes needs its copy
 * refreshed, or culling goes on with the old values. The culling calls share one loop and differ
 * in the view point they pass, what they collect and when they stop.
 */
#include "engine/scene/light_system.h"

#include "engine/imgui/dear_imgui.h"
#include "engine/render_system/render_system.h"
#include "engine/scene/light.h"
#include "engine/scene/node.h"
#include "engine/scene/transform.h"
#include "engine/scene/transform_system.h"

#include <algorithm>
#include <cstdio>

namespace vx::core {

namespace {

// GetAspect returns this by reference, so it has to outlive the call. AddComponent compares
// against the same text.
const string light_system_aspect("Light");

} // namespace

LightSystem::LightSystem() : SceneSystem("vx::core::LightSystem") {}

LightSystem::~LightSystem() = default;

const string &LightSystem::GetAspect() const { return light_system_aspect; }

void LightSystem::AddComponent(Component *component) {
	// A component that already has a scene system is refused, so adding the same light twice
	// leaves one entry.
	if (!component || component->GetSceneSystem() || component->GetAspect() != "Light")
		return;
	// Another class answering the aspect has none of a light's values to cull by.
	Light *light = dynamic_cast<Light *>(component);
	if (!light)
		return;
	// Taken before the push, so it is the index the new entry is about to get.
	light->culling_index = uint32_t(entries.size());
	entries.push_back(Entry{shared_ptr<Node>(component->GetNode()), shared_ptr<Light>(light)});
	cullables.push_back(MakeCullable(entries.back()));
	SceneSystem::AddComponent(component);
}

void LightSystem::RemoveComponent(Component *component) {
	if (!component || component->GetSceneSystem() != this)
		return;
	// Read before the unbinding below; afterwards the component serves only as an address to
	// compare.
	const Node *node = component->GetNode();
	// Unbind first: the entry may hold the last reference on the light.
	SceneSystem::RemoveComponent(component);
	// A light attached to no node leaves alone; a node leaves with every entry it has.
	std::erase_if(entries, [&](const Entry &entry) {
		return entry.node.get() == node && (node || entry.light.get() == component);
	});
	cullables.clear();
	for (uint32_t i = 0; i < entries.size(); ++i) {
		// Erasing shifts the later entries down, so each light's index is written again: with
		// entry 1 of 4 gone, the lights at 2 and 3 move to 1 and 2. RefreshEntry relies on this.
		entries[i].light->culling_index = i;
		cullables.push_back(MakeCullable(entries[i]));
	}
}

LightSystem::Cullable LightSystem::MakeCullable(const Entry &entry) {
	const Light &light = *entry.light;
	// The cone and edge angles are measured from the axis, so their sum is doubled for the full
	// opening: 0.3 and 0.1 give 0.8.
	return Cullable{entry.node ? entry.node->GetTransform() : nullptr,
	                uint32_t(light.GetModel()),
	                light.GetRange(),
	                light.GetClipDistance(),
	                light.GetZNear(),
	                2 * (light.GetConeAngle() + light.GetEdgeAngle())};
}

void LightSystem::RefreshEntry(const Light &light) {
	const uint32_t index = light.culling_index;
	// The index alone proves nothing, as a light outside this system may carry an old one; the
	// entry must also hold this very light.
	if (index < entries.size() && entries[index].light.get() == &light)
		cullables[index] = MakeCullable(entries[index]);
}

void LightSystem::RefreshNode(const Node &node) {
	// Scans to the end because a node may have several lights, each with its own copy of the
	// transform pointer.
	for (uint32_t i = 0; i < entries.size(); ++i)
		if (entries[i].node.get() == &node)
			cullables[i] = MakeCullable(entries[i]);
}

Node *LightSystem::GetLightNode(uint32_t index) const {
	return index < entries.size() ? entries[index].node.get() : nullptr;
}

namespace {

// Whether a light of range above 0 placed by world may light the view. A spot light's frustum
// reaches as far as its range, as ComputeSpotLightFrustum makes it.
template <class Values>
inline bool Reaches(const Values &light, const Matrix4 &world, const Vector3 *view_point, const FrustumPlanes &planes) {
	const Vector3 position = world.GetTranslation();
	// With a range of 10 and a clip distance of 50, a light 60 away is dropped and one 59 away
	// goes on to the plane tests.
	if (view_point && (position - *view_point).Len() >= light.range + light.clip_distance)
		return false;
	if (light.model == Light::Model_Point)
		return ClassifySphere(planes, position, light.range) != Outside;
	if (light.model == Light::Model_Spot) {
		Vector3 corners[8];
		GetFrustumCorners(MakePerspectiveFrustum(light.z_near, light.range, light.spot_angle, Vector2(1, 1), world),
		                  corners);
		return ClassifyPoint(planes, 8, corners, 0) != Outside;
	}
	// Other models have no shape to test, so only the distance can rule them out.
	return true;
}

} // namespace

// Calls emit for each light that passes, in entry order, until emit answers false. A null
// view_point skips the distance test.
template <class Emit> void LightSystem::Cull(const Vector3 *view_point, const FrustumPlanes &planes, Emit emit) const {
	TransformSystem::WorldReader worlds;
	const Cullable *cullable = cullables.data();
	for (size_t i = 0, count = cullables.size(); i < count; ++i) {
		const Cullable &light = cullable[i];
		// Nothing places a light without a Transform.
		const Transform *transform = light.transform;
		if (!transform)
			continue;
		// A light whose range is 0 or less skips both the distance and the plane tests and is
		// always emitted, provided it has a Transform.
		if (light.range > 0) {
			// Every light is read every frame: its world matrix is read where its system keeps it.
			const Matrix4 *held = worlds.Find(*transform);
			// When the reader holds no world matrix for the transform, its local matrix stands in.
			if (!(held ? Reaches(light, *held, view_point, planes)
			           : Reaches(light, transform->GetLocal(), view_point, planes)))
				continue;
		}
		if (!emit(entries[i]))
			return;
	}
}

void LightSystem::CullLights(const Vector3 &view_point, const FrustumPlanes &planes, shared_array_list<Node *> &out,
                             uint32_t maximum) const {
	Cull(&view_point, planes, [&](const Entry &entry) {
		out.push_back(entry.node.get());
		// Tested after the push, against the whole list including what it held before. Starting
		// empty, a maximum of 4 stops after the fourth light, while 0 is never equal and so sets
		// no limit.
		return out.size() != maximum;
	});
}

void LightSystem::CullLights(const FrustumPlanes &planes, std::vector<const render::LightSource *> &lights) {
	Cull(nullptr, planes, [&](const Entry &entry) {
		// A borrowed pointer: the entry holds the reference, so the list must not outlive the
		// light's stay here.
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
	// Read again after the checkbox, so the nested option follows the new setting at once.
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
	// Uses the effective range, where culling uses the plain one, already known there to be above
	// 0.
	return MakePerspectiveFrustum(light.GetZNear(), light.GetEffectiveRange(),
	                              2 * (light.GetConeAngle() + light.GetEdgeAngle()), Vector2(1, 1), world);
}

Frustum ComputeSpotLightFrustum(const Node &light_node) {
	// The slot holds the light last added to the node. The cast gives null for an empty slot or
	// for another class answering the aspect, and the result is then a default frustum.
	const Light *light = dynamic_cast<const Light *>(light_node.GetCachedComponent(Node::LightSlot));
	if (!light)
		return Frustum();
	const Transform *transform = light_node.GetTransform();
	return ComputeSpotLightFrustum(*light, transform ? transform->GetWorld() : Matrix4::Identity);
}

} // namespace vx::core
