#pragma once

#include "engine/foundation/time.h"

namespace vx {

// Frame clock: measures the time between updates and offers a frame delta that ignores isolated
// hitches (the mean of the four middle values of the last eight deltas). Used from one thread.
class Clock {
public:
	using time_source = time (*)();

	// The clock reads its time stamps from the source (the system's monotonic clock by default).
	explicit Clock(time_source source = &time::now);

	void Update();
	// Restarts measuring from now: the gap is not counted and the delta becomes zero.
	void Skip();
	// Restarts measuring from now and forgets the samples.
	void Reset();

	time Get() const { return elapsed; }
	time GetDelta() const { return delta; }

private:
	void Push(const time &sample);
	time Filtered() const;

	static constexpr int max_samples = 8;

	time_source source;
	time last;
	time elapsed;
	time delta;
	int sample_count = 0;
	time samples[max_samples];
};

} // namespace vx
