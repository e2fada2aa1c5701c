#include "engine/scene/component_factory.h"

#include "engine/foundation/first_instance.h"

namespace vx::core {

ComponentFactory::ComponentFactory() { first_instance<ComponentFactory>::Claim(this); }

ComponentFactory *GetComponentFactory() { return first_instance<ComponentFactory>::Get(); }

} // namespace vx::core
