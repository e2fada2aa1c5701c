#pragma once

#include "engine/foundation/shared_object.h"
#include "engine/foundation/string.h"

#include <atomic>
#include <cstdint>

namespace vx::audio {

// A sound loaded whole for a mixer; each mixer derives its own. It is created not ready and becomes
// ready when its loading task ends, whether or not loading succeeded. The mixer's resources of the
// sound go with the mixer's FreeSound, or once the last handle has gone and no channel plays it.
class Sound : public shared_object {
public:
	explicit Sound(const char *name) : name(name) {}

	virtual bool IsReady() const { return ready.load() != 0; }
	const string &GetName() const { return name; }

	// 0 until the loading task has ended, then 1; written by that task with an exchange.
	std::atomic<int32_t> ready{0};
	// The path of the file for sounds that LoadSound made.
	string name;
};

using sSound = shared_ptr<Sound>;

} // namespace vx::audio
