#include "engine/input/keyboard.h"

#include <cstring>

namespace vx::input {

void Keyboard::SyncLastState() { std::memcpy(last, current, sizeof(current)); }

} // namespace vx::input
