#pragma once

namespace vx {

// The high-level helper object most scripts use. Made without a renderer; the first one made
// becomes the process's helper object; it is never deleted.
class Plus {
public:
	Plus() = default;
	Plus(const Plus &) = delete;
	Plus &operator=(const Plus &) = delete;
};

// Set by start-up; null before.
Plus *GetPlus();
void SetPlus(Plus *object);

} // namespace vx
