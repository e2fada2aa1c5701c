// The Lua classes of the post-process effects: PostProcessComponent, their common base without
// methods of its own, and the four effects with their settings. Made from Lua, an effect holds one
// reference in its box; its Apply is for frame renderers and is not bound. The radial blur's
// centre comes back as a Vector2 of the script's own.
#include "binding/math/math_types.h"
#include "binding/runtime/class_declaration.h"
#include "binding/scene/scene_types.h"
#include "engine/scene/post_process/chromatic_dispersion_post_process.h"
#include "engine/scene/post_process/hsl_post_process.h"
#include "engine/scene/post_process/radial_blur_post_process.h"
#include "engine/scene/post_process/sharpen_post_process.h"

// These five entries stand in the source file, so no other file sees them; one that needs Bound
// for an effect would first need them moved to a shared header. They must stay above the Class
// declarations below, which use them. This base entry leads to Component, which connects the
// effects to the component classes.
template <>
struct vx::binding::Bound<vx::core::PostProcessComponent> : BoundAs<vx::core::PostProcessComponent,
                                                                    "vx::core::PostProcessComponent",
                                                                    "PostProcessComponent",
                                                                    vx::core::Component> {};
// Naming PostProcessComponent rather than Component as the base gives the declared chain
// SharpenPostProcess, PostProcessComponent, Component. An effect that skipped the middle step
// would no longer count as a PostProcessComponent for the binding.
template <>
struct vx::binding::Bound<vx::core::SharpenPostProcess> : BoundAs<vx::core::SharpenPostProcess,
                                                                  "vx::core::SharpenPostProcess",
                                                                  "SharpenPostProcess",
                                                                  vx::core::PostProcessComponent> {};
// This is the one effect here with a setting that is not bound as a plain getter and setter pair:
// SetCenter also spells out its argument type. Position 1 in that Spell is the vector, since the
// effect itself is not counted.
template <>
struct vx::binding::Bound<vx::core::RadialBlurPostProcess> : BoundAs<vx::core::RadialBlurPostProcess,
                                                                     "vx::core::RadialBlurPostProcess",
                                                                     "RadialBlurPostProcess",
                                                                     vx::core::PostProcessComponent> {};
// Like the other three effects, it is constructed from Lua without arguments, so a script makes it
// first and then calls SetWidth; a constructor call cannot carry the width.
template <>
struct vx::binding::Bound<vx::core::ChromaticDispersionPostProcess>
    : BoundAs<vx::core::ChromaticDispersionPostProcess,
              "vx::core::ChromaticDispersionPostProcess",
              "ChromaticDispersionPostProcess",
              vx::core::PostProcessComponent> {};
// The three settings have separate setters, so changing all of them takes three calls, and a
// setting that is not touched keeps its value from construction.
template <>
struct vx::binding::Bound<vx::core::HSLPostProcess>
    : BoundAs<vx::core::HSLPostProcess, "vx::core::HSLPostProcess", "HSLPostProcess", vx::core::PostProcessComponent> {
};

namespace vx::binding {
namespace {

using core::ChromaticDispersionPostProcess;
using core::HSLPostProcess;
using core::RadialBlurPostProcess;
using core::SharpenPostProcess;

using PostProcessComponentClass = Class<core::PostProcessComponent>;

using SharpenClass = Class<SharpenPostProcess,
                           Constructors<Args<>>,
                           Method<"GetStrength", &SharpenPostProcess::GetStrength>,
                           Method<"SetStrength", &SharpenPostProcess::SetStrength>>;

using RadialBlurClass = Class<RadialBlurPostProcess,
                              Constructors<Args<>>,
                              Method<"GetStrength", &RadialBlurPostProcess::GetStrength>,
                              Method<"SetStrength", &RadialBlurPostProcess::SetStrength>,
                              Method<"GetCenter", &RadialBlurPostProcess::GetCenter>,
                              Method<"SetCenter", &RadialBlurPostProcess::SetCenter, Spell<1, "vx::Vector2 const &">>>;

using ChromaticDispersionClass = Class<ChromaticDispersionPostProcess,
                                       Constructors<Args<>>,
                                       Method<"GetWidth", &ChromaticDispersionPostProcess::GetWidth>,
                                       Method<"SetWidth", &ChromaticDispersionPostProcess::SetWidth>>;

using HSLClass = Class<HSLPostProcess,
                       Constructors<Args<>>,
                       Method<"GetH", &HSLPostProcess::GetH>,
                       Method<"SetH", &HSLPostProcess::SetH>,
                       Method<"GetS", &HSLPostProcess::GetS>,
                       Method<"SetS", &HSLPostProcess::SetS>,
                       Method<"GetL", &HSLPostProcess::GetL>,
                       Method<"SetL", &HSLPostProcess::SetL>>;

} // namespace

// The base comes first, then the four effects. PostProcessComponentClass lists neither constructor
// nor methods, yet it needs its record because the effects name it as their base. The size is
// written out: a sixth entry would not compile, but removing one without lowering the 5 would
// leave a null pointer at the end for whoever walks the array.
ClassRecord *const post_process_classes[5] = {&PostProcessComponentClass::record,
                                              &SharpenClass::record,
                                              &RadialBlurClass::record,
                                              &ChromaticDispersionClass::record,
                                              &HSLClass::record};

} // namespace vx::binding
