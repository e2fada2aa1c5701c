#pragma once

#include "engine/reflection/type_name.h"

namespace vx {
class TypeRegistry;
}

namespace vx::core {

class PostProcessComponent;
class SharpenPostProcess;
class RadialBlurPostProcess;
class ChromaticDispersionPostProcess;
class HSLPostProcess;

constexpr const char *ReflectedTypeName(TypeTag<PostProcessComponent>) { return "vx::core::PostProcessComponent"; }
constexpr const char *ReflectedTypeName(TypeTag<SharpenPostProcess>) { return "vx::core::SharpenPostProcess"; }
constexpr const char *ReflectedTypeName(TypeTag<RadialBlurPostProcess>) { return "vx::core::RadialBlurPostProcess"; }
constexpr const char *ReflectedTypeName(TypeTag<ChromaticDispersionPostProcess>) {
	return "vx::core::ChromaticDispersionPostProcess";
}
constexpr const char *ReflectedTypeName(TypeTag<HSLPostProcess>) { return "vx::core::HSLPostProcess"; }

// The post-process components as reflected types, a step of the scene's type registration: the
// abstract base, then the four effects with their settings, each with its default so that a value
// equal to it is not written.
void RegisterPostProcessTypes(TypeRegistry &registry);

} // namespace vx::core
