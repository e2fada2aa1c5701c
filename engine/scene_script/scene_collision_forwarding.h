#pragma once

#include "engine/scene_script/logic_delegates.h"
#include "engine/script/vm.h"

namespace vx::core {

class Scene;

// The script system's listener of its logic signal for one scene that lists it, on the updating
// machine's thread with the machine locked: each OnCollision function of the machine gets every
// current pair of the scene's physics system that involves its script's node and has contacts, in
// list order then pair order, with the other node, the contact positions and the normals pointing
// towards its node.
void ForwardCollisions(const Scene &scene, script::VM &vm, const LogicDelegates &delegates);

} // namespace vx::core
