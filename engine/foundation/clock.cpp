/*
 * Turns time stamps into a smoothed frame delta. Update pushes the gap since the last stamp into a
 * window, and Filtered sorts a copy, because Push relies on arrival order to drop the oldest
 * sample. After Reset, the newest sample is used unfiltered until the window is full.
 */
#include "engine/foundation/clock.h"

#include <algorithm>

namespace vx {

Clock::Clock(time_source source) : source(source), last(source()) {
	for (int i = 0; i < max_samples; ++i)
		Push(time::from_ms(16));
}

void Clock::Update() {
	const time now = source();
	time d = now - last;
	if (last == time::Zero)
		d = time::Zero;
	else
		elapsed += d;
	last = now;
	if (d < time::Zero)
		d = time::Zero;
	Push(d);
	delta = Filtered();
}

void Clock::Skip() {
	last = source();
	delta = time::Zero;
}

void Clock::Reset() {
	last = source();
	sample_count = 0;
}

void Clock::Push(const time &sample) {
	if (sample_count < max_samples)
		++sample_count;
	else
		std::copy(samples + 1, samples + max_samples, samples);
	samples[sample_count - 1] = sample;
}

time Clock::Filtered() const {
	if (sample_count == 0)
		return time::Zero;
	if (sample_count < max_samples)
		return samples[sample_count - 1];
	time sorted[max_samples];
	std::copy(samples, samples + max_samples, sorted);
	std::sort(sorted, sorted + max_samples);
	// Sorted samples of 10, 12, 16, 16, 16, 18, 40 and 200 ms give 16.5 ms.
	const time sum = sorted[2] + sorted[3] + sorted[4] + sorted[5];
	const int64_t mean = (int64_t(sum.sec) * 1000000000 + sum.ns) / 4;
	return time(int(mean / 1000000000), int(mean % 1000000000));
}

} // namespace vx
