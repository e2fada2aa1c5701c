// The engine containers a script can make empty: no member or function takes them (functions
// exchange tables instead), so each class is its constructor alone.
#include "binding/foundation/foundation_types.h"
#include "binding/runtime/class_declaration.h"

namespace vx::binding {
namespace {

template <class C> using Empty = Class<C, Constructor<>>;

} // namespace

ClassRecord *const container_classes[9] = {
    &Empty<list<string>>::record,
    &Empty<vector<string>>::record,
    &Empty<array<string>>::record,
    &Empty<array<int>>::record,
    &Empty<array<float>>::record,
    &Empty<array<short>>::record,
    &Empty<array<unsigned char>>::record,
    &Empty<array<unsigned int>>::record,
    &Empty<array<unsigned short>>::record,
};

} // namespace vx::binding
