/*
 * Stores the scene-wide look values and limits the numeric ones. Every setter goes through Defer
 * to its Commit method, so a getter may still return the old value until the commit has run.
 * Colours are stored as given.
 */
#include "engine/scene/cameras_and_lights/environment.h"

namespace vx::core {

namespace {

const string environment_aspect("Environment");

// NaN compares false, so it lands on 0 too.
float PositiveOrZero(float value) { return value > 0 ? value : 0.f; }

} // namespace

Environment::Environment() : Component("vx::core::Environment") {}

const string &Environment::GetAspect() const { return environment_aspect; }

void Environment::SetTimeOfDay(const float &value) { Defer(&Environment::CommitSetTimeOfDay, float(value)); }
void Environment::SetBackgroundColor(const Color &value) { Defer(&Environment::CommitSetBackgroundColor, value); }
void Environment::SetAmbientIntensity(const float &value) {
	Defer(&Environment::CommitSetAmbientIntensity, float(value));
}
void Environment::SetAmbientColor(const Color &value) { Defer(&Environment::CommitSetAmbientColor, value); }
void Environment::SetFogColor(const Color &value) { Defer(&Environment::CommitSetFogColor, value); }
void Environment::SetFogNear(const float &value) { Defer(&Environment::CommitSetFogNear, float(value)); }
void Environment::SetFogFar(const float &value) { Defer(&Environment::CommitSetFogFar, float(value)); }

// The negated test sends NaN to 0 together with negative values: -0.2 and NaN store 0, 0.3 stays,
// 1.5 stores 1.
void Environment::CommitSetTimeOfDay(float value) {
	if (!(value >= 0))
		time_of_day = 0;
	else
		time_of_day = value > 1 ? 1.f : value;
}
void Environment::CommitSetAmbientIntensity(float value) { ambient_intensity = PositiveOrZero(value); }
// Near and far are clamped independently, so they can be set in either order, and a near distance
// beyond the far one is kept.
void Environment::CommitSetFogNear(float value) { fog_near = PositiveOrZero(value); }
void Environment::CommitSetFogFar(float value) { fog_far = PositiveOrZero(value); }

} // namespace vx::core
