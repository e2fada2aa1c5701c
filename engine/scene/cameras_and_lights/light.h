#pragma once

#include "engine/math/color.h"
#include "engine/math/matrix4.h"
#include "engine/math/vector4.h"
#include "engine/render_system/light_source.h"
#include "engine/renderer/texture.h"
#include "engine/scene/nodes/component.h"

#include <cstdint>

namespace vx::core {

// Makes its node a light source: a point, linear (directional) or spot light placed by the node's
// Transform; a spot light looks down the node's +Z. The render system reads it through the light
// source interface.
//
// The setters clamp instead of refusing; while the light system holds the light they wait for that
// system's commit, and each clamp reads the other fields as they are when it applies.
class Light : public Component, public render::LightSource {
public:
	enum Model : uint32_t { Model_Point = 0, Model_Linear = 1, Model_Spot = 2, Model_Last = 3 };
	enum Shadow : uint32_t { Shadow_None = 0, Shadow_ProjectionMap = 1, Shadow_Map = 2 };

	// The reach that stands for "unlimited" in culling and shadow frusta.
	static constexpr float unlimited_range = 500000;

	Light();

	const string &GetAspect() const override;

	Model GetModel() const { return model; }
	Shadow GetShadow() const { return shadow; }
	bool GetShadowCastAll() const { return shadow_cast_all; }
	float GetShadowRange() const { return shadow_range; }
	float GetShadowBias() const { return shadow_bias; }
	Vector4 GetShadowSplit() const { return shadow_split; }
	float GetZNear() const { return z_near; }
	// 0 for a linear light, whatever was set.
	float GetRange() const { return model == Model_Linear ? 0.f : range; }
	float GetClipDistance() const { return clip_distance; }
	Color GetDiffuseColor() const { return diffuse_color; }
	Color GetSpecularColor() const { return specular_color; }
	Color GetShadowColor() const { return shadow_color; }
	float GetDiffuseIntensity() const { return diffuse_intensity; }
	float GetSpecularIntensity() const { return specular_intensity; }
	float GetConeAngle() const { return cone_angle; }
	float GetEdgeAngle() const { return edge_angle; }
	// No new reference.
	gpu::Texture *GetProjectionTexture() const { return projection_texture.get(); }
	// The range of a point or spot light, or unlimited_range for a linear light or a range of 0.
	float GetEffectiveRange() const { return model != Model_Linear && range != 0 ? range : unlimited_range; }

	void SetModel(const Model &value);
	void SetShadow(const Shadow &value);
	void SetShadowCastAll(const bool &value);
	// The distances and the bias: not greater than 0 (or NaN) stores 0.
	void SetShadowRange(const float &value);
	void SetShadowBias(const float &value);
	// Each component kept within [0, 1]; NaN stores 0.
	void SetShadowSplit(const Vector4 &value);
	// Within [0.001, range] for a point or spot light of a range above 0.001; else as given.
	void SetZNear(const float &value);
	void SetRange(const float &value);
	void SetClipDistance(const float &value);
	void SetDiffuseColor(const Color &value);
	void SetSpecularColor(const Color &value);
	void SetShadowColor(const Color &value);
	void SetDiffuseIntensity(const float &value);
	void SetSpecularIntensity(const float &value);
	// Radians. The cone and the edge together stay within a right angle: each is kept at most a
	// right angle minus the other; below 0 (or NaN) stores 0.
	void SetConeAngle(const float &value);
	void SetEdgeAngle(const float &value);
	// The light holds a reference on the texture; the queued call holds one until it applies.
	void SetProjectionTexture(const shared_ptr<gpu::Texture> &value);
	void SetProjectionTexture(gpu::Texture *value) { SetProjectionTexture(shared_ptr<gpu::Texture>(value)); }

	// The light source as the render system reads it: the node's world matrix (the identity
	// without a node or a Transform) and the values of the light passes.
	Matrix4 GetWorld() const override;
	render::LightValues GetLightValues() const override;
	// The light system holding the light takes its node's new place.
	void PlaceChanged() override { RefreshCulling(); }

	// The applying bodies of the setters.
	void CommitSetModel(Model value) {
		model = value;
		RefreshCulling();
	}
	void CommitSetShadow(Shadow value) { shadow = value; }
	void CommitSetShadowCastAll(bool value) { shadow_cast_all = value; }
	void CommitSetShadowRange(float value);
	void CommitSetShadowBias(float value);
	void CommitSetShadowSplit(Vector4 value);
	void CommitSetZNear(float value);
	void CommitSetRange(float value);
	void CommitSetClipDistance(float value);
	void CommitSetDiffuseColor(Color value) { diffuse_color = value; }
	void CommitSetSpecularColor(Color value) { specular_color = value; }
	void CommitSetShadowColor(Color value) { shadow_color = value; }
	void CommitSetDiffuseIntensity(float value) { diffuse_intensity = value; }
	void CommitSetSpecularIntensity(float value) { specular_intensity = value; }
	void CommitSetConeAngle(float value);
	void CommitSetEdgeAngle(float value);
	void CommitSetProjectionTexture(shared_ptr<gpu::Texture> value) { projection_texture = value; }

	Model model = Model_Point;
	Shadow shadow = Shadow_None;
	// Also shadow the transparent pass.
	bool shadow_cast_all = false;
	// The distance a linear light's shadow cascades cover.
	float shadow_range = 0;
	float shadow_bias = 0.01f;
	// The share of the shadow range of each of a linear light's four cascades.
	Vector4 shadow_split{0.25f, 0.25f, 0.25f, 0.25f};
	float z_near = 0.01f;
	// 0: unlimited.
	float range = 0;
	// How far beyond its range a light still counts for a view.
	float clip_distance = 250;
	Color diffuse_color = Color::White;
	Color specular_color = Color::Black;
	Color shadow_color = Color::Black;
	float diffuse_intensity = 1;
	float specular_intensity = 0;
	// Half angle of the inner cone, and the angle added beyond it (radians).
	float cone_angle = 0.5235988f;
	float edge_angle = 0.17453294f;
	shared_ptr<gpu::Texture> projection_texture;

	// Where the light system holding this light keeps the values its culling reads.
	friend class LightSystem;
	uint32_t culling_index = 0;
	// Hands the values the culling reads to the light system holding this light.
	void RefreshCulling();
};

} // namespace vx::core
