/*
 * Holds a light's settings and hands them to the two sides that read them. Setters go through
 * Defer to Commit methods, which clamp and store. Those that change a value used in culling then
 * call RefreshCulling, so that the light system's compact record matches the light. The render
 * side instead pulls a fresh copy through GetWorld and GetLightValues.
 */
#include "engine/scene/cameras_and_lights/light.h"

#include "engine/scene/cameras_and_lights/light_system.h"
#include "engine/scene/nodes/node.h"
#include "engine/scene/transforms/transform.h"

namespace vx::core {

namespace {

const string light_aspect("Light");

// The limit shared by cone and edge: the frustum of a spot light opens by twice their sum, so by
// at most about pi.
constexpr float right_angle = 1.5707964f;
constexpr float min_z_near = 0.001f;

// NaN compares false, so it lands on 0 too.
float PositiveOrZero(float value) { return value > 0 ? value : 0.f; }

float UnitInterval(float value) {
	if (!(value >= 0))
		return 0;
	return value > 1 ? 1.f : value;
}

// An angle of at least 0 kept at most limit; anything else 0.
float AngleWithin(float value, float limit) {
	if (!(value >= 0))
		return 0;
	return value < limit ? value : limit;
}

} // namespace

Light::Light() : Component("vx::core::Light") {}

const string &Light::GetAspect() const { return light_aspect; }

void Light::SetModel(const Model &value) { Defer(&Light::CommitSetModel, Model(value)); }
void Light::SetShadow(const Shadow &value) { Defer(&Light::CommitSetShadow, Shadow(value)); }
void Light::SetShadowCastAll(const bool &value) { Defer(&Light::CommitSetShadowCastAll, bool(value)); }
void Light::SetShadowRange(const float &value) { Defer(&Light::CommitSetShadowRange, float(value)); }
void Light::SetShadowBias(const float &value) { Defer(&Light::CommitSetShadowBias, float(value)); }
void Light::SetShadowSplit(const Vector4 &value) { Defer(&Light::CommitSetShadowSplit, value); }
void Light::SetZNear(const float &value) { Defer(&Light::CommitSetZNear, float(value)); }
void Light::SetRange(const float &value) { Defer(&Light::CommitSetRange, float(value)); }
void Light::SetClipDistance(const float &value) { Defer(&Light::CommitSetClipDistance, float(value)); }
void Light::SetDiffuseColor(const Color &value) { Defer(&Light::CommitSetDiffuseColor, value); }
void Light::SetSpecularColor(const Color &value) { Defer(&Light::CommitSetSpecularColor, value); }
void Light::SetShadowColor(const Color &value) { Defer(&Light::CommitSetShadowColor, value); }
void Light::SetDiffuseIntensity(const float &value) { Defer(&Light::CommitSetDiffuseIntensity, float(value)); }
void Light::SetSpecularIntensity(const float &value) { Defer(&Light::CommitSetSpecularIntensity, float(value)); }
void Light::SetConeAngle(const float &value) { Defer(&Light::CommitSetConeAngle, float(value)); }
void Light::SetEdgeAngle(const float &value) { Defer(&Light::CommitSetEdgeAngle, float(value)); }
void Light::SetProjectionTexture(const shared_ptr<gpu::Texture> &value) {
	Defer(&Light::CommitSetProjectionTexture, value);
}

void Light::CommitSetShadowRange(float value) { shadow_range = PositiveOrZero(value); }
void Light::CommitSetShadowBias(float value) { shadow_bias = PositiveOrZero(value); }
// Components are limited one by one and are not scaled to a common sum: (0.5, 2, -1, 0.25) stores
// (0.5, 1, 0, 0.25).
void Light::CommitSetShadowSplit(Vector4 value) {
	shadow_split = Vector4(UnitInterval(value.x), UnitInterval(value.y), UnitInterval(value.z), UnitInterval(value.w));
}
// With a range of 10, a value of 0 or NaN stores 0.001 and 20 stores 10. With the default range of
// 0, the value is stored unchanged.
void Light::CommitSetZNear(float value) {
	// A linear light, or one without a range to stay within, keeps what it is given.
	if (model == Model_Linear || !(range > min_z_near))
		z_near = value;
	else if (!(value >= min_z_near))
		z_near = min_z_near;
	else
		z_near = value < range ? value : range;
	RefreshCulling();
}
// The near distance is not clamped again here, so a caller changing both sets the range first.
void Light::CommitSetRange(float value) {
	range = PositiveOrZero(value);
	RefreshCulling();
}
void Light::CommitSetClipDistance(float value) {
	clip_distance = PositiveOrZero(value);
	RefreshCulling();
}
// With the default edge of about 0.175, a request for 1.5 stores about 1.396. To trade cone for
// edge, lower the cone first, or the edge is cut to the room still left.
void Light::CommitSetConeAngle(float value) {
	cone_angle = AngleWithin(value, right_angle - edge_angle);
	RefreshCulling();
}
void Light::CommitSetEdgeAngle(float value) {
	edge_angle = AngleWithin(value, right_angle - cone_angle);
	RefreshCulling();
}

// Without a light system the cast yields null and nothing needs updating. A new Commit method for
// a field that LightSystem::MakeCullable reads must call this, or culling goes on with the old
// value.
void Light::RefreshCulling() {
	if (auto *system = dynamic_cast<LightSystem *>(GetSceneSystem()))
		system->RefreshEntry(*this);
}

// The identity puts an unplaced light at the origin, but LightSystem's culling skips lights
// without a Transform, so they do not reach its lists.
Matrix4 Light::GetWorld() const {
	const Node *owner = GetNode();
	const Transform *transform = owner ? owner->GetTransform() : nullptr;
	return transform ? transform->GetWorld() : Matrix4::Identity;
}

render::LightValues Light::GetLightValues() const {
	render::LightValues values;
	// Intensity is folded into the colour here, so a change to either shows up in the next copy.
	values.diffuse = diffuse_color * diffuse_intensity;
	values.specular = specular_color * specular_intensity;
	// Goes through the getter, not the field, so that a linear light reports 0 even if a range was
	// stored.
	values.range = GetRange();
	values.clip_distance = clip_distance;
	values.cone_angle = cone_angle;
	values.edge_angle = edge_angle;
	// A plain pointer without a reference: it relies on the light keeping its texture while the
	// values are in use.
	values.projection = projection_texture.get();
	values.shadow_bias = shadow_bias;
	values.shadow_color = shadow_color;
	// The same numbering on both sides.
	values.model = render::LightValues::Model(uint32_t(model));
	values.shadow = render::LightValues::Shadow(uint32_t(shadow));
	values.shadow_cast_all = shadow_cast_all;
	values.shadow_range = shadow_range;
	values.shadow_split = shadow_split;
	values.z_near = z_near;
	// The shadow slices are the render system's to fill, in its record of each pass's lights.
	return values;
}

} // namespace vx::core
