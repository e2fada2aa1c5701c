#pragma once

#include "engine/math/color.h"
#include "engine/scene/nodes/component.h"

namespace vx::core {

// The scene's global look, attached to the scene itself: the clear colour, the ambient light as a
// colour and an intensity, linear fog and a time of day. Attached to a scene, its setters wait for
// the scene's commit, since the render side reads the values while a frame is drawn.
class Environment : public Component {
public:
	Environment();

	const string &GetAspect() const override;

	float GetTimeOfDay() const { return time_of_day; }
	Color GetBackgroundColor() const { return background_color; }
	float GetAmbientIntensity() const { return ambient_intensity; }
	Color GetAmbientColor() const { return ambient_color; }
	Color GetFogColor() const { return fog_color; }
	float GetFogNear() const { return fog_near; }
	float GetFogFar() const { return fog_far; }

	// Kept within [0, 1]; NaN stores 0.
	void SetTimeOfDay(const float &value);
	void SetBackgroundColor(const Color &value);
	// Not greater than 0 (or NaN) stores 0; likewise the fog distances, which are not checked
	// against each other.
	void SetAmbientIntensity(const float &value);
	void SetAmbientColor(const Color &value);
	void SetFogColor(const Color &value);
	void SetFogNear(const float &value);
	void SetFogFar(const float &value);

	// The applying bodies of the setters.
	void CommitSetTimeOfDay(float value);
	void CommitSetBackgroundColor(Color value) { background_color = value; }
	void CommitSetAmbientIntensity(float value);
	void CommitSetAmbientColor(Color value) { ambient_color = value; }
	void CommitSetFogColor(Color value) { fog_color = value; }
	void CommitSetFogNear(float value);
	void CommitSetFogFar(float value);

	// A fraction of a day; the engine itself does not read it.
	float time_of_day = 0.5f;
	Color background_color = Color::Black;
	float ambient_intensity = 1;
	Color ambient_color = Color::Black;
	Color fog_color = Color::Black;
	float fog_near = 0;
	float fog_far = 0;
};

} // namespace vx::core
