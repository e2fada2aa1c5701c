// The Lua class Light: a point, linear or spot light placed by its node. Its box holds one
// reference; the setters clamp and wait for the light system's commit. The model and shadow
// constants are class constants, and module constants as "Light_<name>".
#include "binding/runtime/class_declaration.h"
#include "binding/runtime/value_conversion.h"
#include "binding/scene/scene_component_types.h"

namespace vx::binding {
namespace {

using core::Light;
using C = ColorArg;

using LightClass = Class<Light,
                         Constructor<>,
                         Method<"GetModel", &Light::GetModel>,
                         Method<"SetModel", &Light::SetModel>,
                         Method<"GetShadow", &Light::GetShadow>,
                         Method<"SetShadow", &Light::SetShadow>,
                         Method<"GetShadowCastAll", &Light::GetShadowCastAll>,
                         Method<"SetShadowCastAll", &Light::SetShadowCastAll>,
                         Method<"GetShadowRange", &Light::GetShadowRange>,
                         Method<"SetShadowRange", &Light::SetShadowRange>,
                         Method<"GetShadowBias", &Light::GetShadowBias>,
                         Method<"SetShadowBias", &Light::SetShadowBias>,
                         Method<"GetShadowSplit", &Light::GetShadowSplit>,
                         Method<"SetShadowSplit", &Light::SetShadowSplit>,
                         Method<"GetZNear", &Light::GetZNear>,
                         Method<"SetZNear", &Light::SetZNear>,
                         Method<"GetRange", &Light::GetRange>,
                         Method<"SetRange", &Light::SetRange>,
                         Method<"GetClipDistance", &Light::GetClipDistance>,
                         Method<"SetClipDistance", &Light::SetClipDistance>,
                         Method<"GetDiffuseColor", &Light::GetDiffuseColor>,
                         Method<"SetDiffuseColor", &Taking<&Light::SetDiffuseColor, C>::Set>,
                         Method<"GetSpecularColor", &Light::GetSpecularColor>,
                         Method<"SetSpecularColor", &Taking<&Light::SetSpecularColor, C>::Set>,
                         Method<"GetShadowColor", &Light::GetShadowColor>,
                         Method<"SetShadowColor", &Taking<&Light::SetShadowColor, C>::Set>,
                         Method<"GetDiffuseIntensity", &Light::GetDiffuseIntensity>,
                         Method<"SetDiffuseIntensity", &Light::SetDiffuseIntensity>,
                         Method<"GetSpecularIntensity", &Light::GetSpecularIntensity>,
                         Method<"SetSpecularIntensity", &Light::SetSpecularIntensity>,
                         Method<"GetConeAngle", &Light::GetConeAngle>,
                         Method<"SetConeAngle", &Light::SetConeAngle>,
                         Method<"GetEdgeAngle", &Light::GetEdgeAngle>,
                         Method<"SetEdgeAngle", &Light::SetEdgeAngle>,
                         Method<"SetProjectionTexture", Pick<void(gpu::Texture *)>(&Light::SetProjectionTexture)>,
                         Method<"GetProjectionTexture", &Light::GetProjectionTexture>,
                         Constant<"Model_Point", Light::Model_Point>,
                         Constant<"Model_Linear", Light::Model_Linear>,
                         Constant<"Model_Spot", Light::Model_Spot>,
                         Constant<"Model_Last", Light::Model_Last>,
                         Constant<"Shadow_None", Light::Shadow_None>,
                         Constant<"Shadow_ProjectionMap", Light::Shadow_ProjectionMap>,
                         Constant<"Shadow_Map", Light::Shadow_Map>>;

} // namespace

// Binds a name with external linkage to the record of the class list above, because the alias
// LightClass sits in the unnamed namespace and can't be named from another source file. It is a
// reference, not a copy, so whoever uses light_class works on the one record that belongs to this
// specialization, and a change made through it is seen by every other user. Naming the record here
// also makes the compiler instantiate it: the alias alone does not, so without this line nothing
// in this file would cause the record to be built from the list of methods and constants.
ClassRecord &light_class = LightClass::record;

} // namespace vx::binding
