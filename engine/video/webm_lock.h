#pragma once

#include "engine/foundation/critical_section.h"

namespace vx {

// The one lock of the process that every movie read and seek holds, so that the pictures of a movie
// (read on the decoding worker or the script's thread) and its sound (read on the mixer's worker)
// never use the parser at once. It is never destroyed: a mixer worker may still read a movie's sound
// while other objects of the program are torn down at exit.
critical_section &GetWebMLock();

} // namespace vx
