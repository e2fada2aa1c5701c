#pragma once

#include "engine/foundation/array_list.h"
#include "engine/math/frustum.h"
#include "engine/math/frustum_planes.h"
#include "engine/math/vector3.h"
#include "engine/render_system/light_source.h"
#include "engine/scene/scene_system.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace vx::core {

class Light;
class Node;
class Transform;
class TransformSystem;

// Keeps the light nodes of a scene and tells the render system which of them touch a view. The
// list changes only at commits (lights join and leave as the scene attaches and detaches them),
// while the culling runs during the frame on the rendering worker and the render system's tasks,
// so culling only reads.
class LightSystem : public SceneSystem, public render::LightSystem {
public:
	LightSystem();
	~LightSystem() override;

	const string &GetAspect() const override;
	// Takes a Light that no system holds: its node joins the list (one reference) and the light is
	// bound to this system. Ignores anything else.
	void AddComponent(Component *component) override;
	// Only for a light this system holds: every entry of its node leaves the list.
	void RemoveComponent(Component *component) override;
	// "# Lights", then the check boxes "Draw debug visuals" and, while that is on, "Draw spot
	// frustum".
	void DrawDebugPanel(render::RenderSystem &render_system) override;
	// The 12 edges of every spot light's frustum while "Draw spot frustum" is on.
	void DrawDebugVisuals(render::RenderSystem &render_system) override;

	uint32_t GetLightNodeCount() const { return uint32_t(entries.size()); }
	// In the order the lights joined; null past the count.
	Node *GetLightNode(uint32_t index) const;
	bool GetDrawSpotFrustum() const { return draw_spot_frustum.load(std::memory_order_relaxed); }
	void SetDrawSpotFrustum(bool on) { draw_spot_frustum.store(on, std::memory_order_relaxed); }

	// Appends, in list order and with a reference each, the light nodes that may light the view
	// seen from view_point through the planes: a light of range 0 (or a linear one) always; a
	// point or spot light not as far as its range plus its clip distance whose sphere or frustum
	// is not outside the planes. A node without a Transform is never appended. Stops when the
	// output's size reaches maximum: 0 never stops it. The output is not cleared first.
	void CullLights(const Vector3 &view_point, const FrustumPlanes &planes, shared_array_list<Node *> &out,
	                uint32_t maximum) const;

	// The render system's view of the same: the lights themselves, valid for the frame.
	void CullLights(const FrustumPlanes &planes, std::vector<const render::LightSource *> &lights) override;
	void CullLightsSeenFrom(const Vector3 &view_point, const FrustumPlanes &planes,
	                        std::vector<const render::LightSource *> &lights) override;

	// The panel's labelled value, drawn by DrawDebugPanel.
	struct PanelValue {
		const char *label;
		string value;
	};
	PanelValue GetDebugPanelValue() const;

	// Takes again the values the culling reads from a light this system holds: called where they
	// change, by the light's setters and when its node's world matrix may come from elsewhere.
	void RefreshEntry(const Light &light);

private:
	struct Entry {
		shared_ptr<Node> node;
		shared_ptr<Light> light;
	};
	// What the culling reads of a light, side by side with the other lights' so that a frame
	// walks one array instead of reaching each light's node, component and Transform.
	struct Cullable {
		// The system keeping the Transform's world matrix at slot, for a light the distance and
		// plane tests place by it (one of range above 0); null otherwise. Refreshed whenever it
		// changes, so that the culling reads the matrix without reaching the Transform.
		const TransformSystem *system;
		// Null: nothing places the light, which is never appended.
		const Transform *transform;
		uint32_t slot;
		uint32_t model;
		float range;
		// The range plus the clip distance: the farthest the view point may be.
		float reach;
		float z_near;
		// The spot frustum's full angle.
		float spot_angle;
	};
	static Cullable MakeCullable(const Entry &entry);

	// Calls emit(entry) for each entry that qualifies, until emit answers false. Without a view
	// point there is no distance cut.
	template <class Emit> void Cull(const Vector3 *view_point, const FrustumPlanes &planes, Emit emit) const;

	std::vector<Entry> entries;
	// One per entry, in the same order.
	std::vector<Cullable> cullables;
	std::atomic<bool> draw_spot_frustum{true};
};

// The frustum a spot light shines into: a perspective one of full angle twice the cone plus the
// edge, square, from the light's near distance to its effective range, placed by the world matrix.
Frustum ComputeSpotLightFrustum(const Light &light, const Matrix4 &world);
// The same for a light node, placed by its Transform (the identity without one); an empty frustum
// for a node without a Light.
Frustum ComputeSpotLightFrustum(const Node &light_node);

} // namespace vx::core
