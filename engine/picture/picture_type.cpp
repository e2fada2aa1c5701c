/*
 * Registers Picture with the reflection registry, naming shared_object as its base.
 */
#include "engine/picture/picture_type.h"

#include "engine/reflection/type_registration.h"

namespace vx {

void RegisterPictureType(TypeRegistry &registry) {
	ClassRegistration<Picture>(RegisterType<Picture>(registry)).Base<shared_object>();
}

} // namespace vx
