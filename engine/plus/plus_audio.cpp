#include "engine/plus/plus.h"

#include "engine/mixer/openal/al_mixer.h"

namespace vx {

bool Plus::AudioInit() {
	// The mixer is one per process: a second one would open a second device, and the first one's
	// deletion would later clear the process's mixer under the second. A later call reopens it.
	if (!mixer) {
		mixer = new audio::ALMixer;
		mixer_async = new audio::MixerAsync(mixer.get(), 1);
	}
	return mixer_async->Open().get();
}

} // namespace vx
