#pragma once

namespace vx {

// The high-level helper object most scripts use. Made without a renderer; the first one made
// becomes the process's helper object; it is never deleted.
class Plus {
public:
	Plus();
	Plus(const Plus &) = delete;
	Plus &operator=(const Plus &) = delete;
};

// Null before start-up made it.
Plus *GetPlus();

} // namespace vx
