#pragma once

#include "engine/picture/picture.h"
#include "engine/reflection/type_name.h"

namespace vx {

class TypeRegistry;

constexpr const char *ReflectedTypeName(TypeTag<Picture>) { return "vx::Picture"; }

// Declares "vx::Picture" (a shared object made empty, copied by assignment) in the registry.
void RegisterPictureType(TypeRegistry &registry);

} // namespace vx
