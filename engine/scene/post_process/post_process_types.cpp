/*
 * Makes the settings of the post-process effects known to the reflection system, so that they can
 * be read and written by key. Small accessors without state stand between a property and its
 * effect, one per setting, and the registration function ties each to a key and a default. A value
 * set this way therefore obeys the rules of the effect's own commit step.
 */
#include "engine/scene/post_process/post_process_types.h"

#include "engine/reflection/math_types.h"
#include "engine/reflection/type_registration.h"
#include "engine/scene/post_process/chromatic_dispersion_post_process.h"
#include "engine/scene/post_process/hsl_post_process.h"
#include "engine/scene/post_process/radial_blur_post_process.h"
#include "engine/scene/post_process/sharpen_post_process.h"

// Each setting is read from its field and written through the effect's setter, so that a
// document read into a component of a scene waits for the commit like any other change.
namespace vx {

struct SharpenPostProcessStrengthAccessor {
	float Get(const core::SharpenPostProcess &effect) const { return effect.GetStrength(); }
	void Set(core::SharpenPostProcess &effect, const float &value) const { effect.SetStrength(value); }
};
// Reading back may not give what was set: CommitSetStrength turns -0.5 or NaN into 0, which
// differs from the default of 0.5 and so counts as a changed setting.
struct RadialBlurPostProcessStrengthAccessor {
	float Get(const core::RadialBlurPostProcess &effect) const { return effect.GetStrength(); }
	void Set(core::RadialBlurPostProcess &effect, const float &value) const { effect.SetStrength(value); }
};
struct RadialBlurPostProcessCenterAccessor {
	Vector2 Get(const core::RadialBlurPostProcess &effect) const { return effect.GetCenter(); }
	void Set(core::RadialBlurPostProcess &effect, const Vector2 &value) const { effect.SetCenter(value); }
};
struct ChromaticDispersionPostProcessWidthAccessor {
	float Get(const core::ChromaticDispersionPostProcess &effect) const { return effect.GetWidth(); }
	void Set(core::ChromaticDispersionPostProcess &effect, const float &value) const { effect.SetWidth(value); }
};
// A NaN passes through as it is and reads back as NaN; the neutral 1 replaces it only inside
// Apply.
struct HSLPostProcessHAccessor {
	float Get(const core::HSLPostProcess &effect) const { return effect.GetH(); }
	void Set(core::HSLPostProcess &effect, const float &value) const { effect.SetH(value); }
};
struct HSLPostProcessSAccessor {
	float Get(const core::HSLPostProcess &effect) const { return effect.GetS(); }
	void Set(core::HSLPostProcess &effect, const float &value) const { effect.SetS(value); }
};
struct HSLPostProcessLAccessor {
	float Get(const core::HSLPostProcess &effect) const { return effect.GetL(); }
	void Set(core::HSLPostProcess &effect, const float &value) const { effect.SetL(value); }
};

} // namespace vx

namespace vx::core {

void RegisterPostProcessTypes(TypeRegistry &registry) {
	ReflectClass<PostProcessComponent>(registry).Base<Component>("vx::core::Component");
	// The default must equal the field's initial value, 0.5 for this one, and the two must change
	// together: a setting equal to the default is not written, so a new component has to start
	// with that same value to get it back.
	ReflectClass<SharpenPostProcess>(registry).Base<PostProcessComponent>().AccessorProperty<float>(
	    "Strength", SharpenPostProcessStrengthAccessor{}, 0.5f);
	ReflectClass<RadialBlurPostProcess>(registry)
	    .Base<PostProcessComponent>()
	    .AccessorProperty<float>("Strength", RadialBlurPostProcessStrengthAccessor{}, 0.5f)
	    .AccessorProperty<Vector2>("Center", RadialBlurPostProcessCenterAccessor{}, Vector2(0.5f, 0.5f));
	ReflectClass<ChromaticDispersionPostProcess>(registry).Base<PostProcessComponent>().AccessorProperty<float>(
	    "Width", ChromaticDispersionPostProcessWidthAccessor{}, 1.f);
	// The keys are not the setters' names.
	ReflectClass<HSLPostProcess>(registry)
	    .Base<PostProcessComponent>()
	    .AccessorProperty<float>("Hue", HSLPostProcessHAccessor{}, 1.f)
	    .AccessorProperty<float>("Saturation", HSLPostProcessSAccessor{}, 1.f)
	    .AccessorProperty<float>("Luminance", HSLPostProcessLAccessor{}, 1.f);
}

} // namespace vx::core
