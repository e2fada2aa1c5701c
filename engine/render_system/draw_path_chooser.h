#pragma once

#include <cstdint>

namespace vx::render {

// Chooses, frame by frame, how a long run of primitives sharing their geometry and material is
// drawn: as one instanced draw or as single draws. Both give the same pixels; which costs less
// depends on the driver (a software rasterizer may run the instanced vertex stage slower than the
// single draws, where a GPU gains from one draw), so the choice follows what each way has cost
// here: the drawing thread's time per primitive, averaged over recent frames. Until both ways have
// been measured the frames alternate; afterwards one frame in kProbeInterval draws the other way,
// so that a change of scene or load is followed. Shorter runs are always instanced.
//
// Each drawing thread has its own: it measures that thread's draws, and a frame begins and draws
// on the thread of its render system's renderer.
class DrawPathChooser {
public:
	static DrawPathChooser &OfThisThread() {
		thread_local DrawPathChooser chooser;
		return chooser;
	}

	enum Path : uint8_t { Instanced = 0, Single = 1 };
	// Runs shorter than this are instanced without measuring: one draw is cheapest for a few.
	static constexpr uint32_t kMeasuredRun = 256;
	static constexpr uint32_t kProbeInterval = 32;

	// Folds the frame that ended into the averages and chooses the next frame's way.
	void BeginFrame() {
		for (int way = 0; way < 2; ++way) {
			if (frame_count[way] == 0)
				continue;
			const double measured = frame_seconds[way] / double(frame_count[way]);
			// A running average: recent frames weigh most, one slow frame moves it a quarter.
			cost[way] = samples[way] == 0 ? measured : 0.75 * cost[way] + 0.25 * measured;
			if (samples[way] < UINT32_MAX)
				++samples[way];
			frame_seconds[way] = 0;
			frame_count[way] = 0;
		}
		++frames;
		if (samples[Instanced] < 2 || samples[Single] < 2) {
			path = samples[Instanced] <= samples[Single] ? Instanced : Single;
			return;
		}
		const Path best = cost[Instanced] <= cost[Single] ? Instanced : Single;
		path = frames % kProbeInterval == 0 ? Path(1 - best) : best;
	}
	// The way of a run of count primitives in this frame.
	Path PathFor(uint32_t count) const { return count < kMeasuredRun ? Instanced : path; }
	// Seconds the drawing thread spent on a run of count primitives drawn that way.
	void Record(Path way, double seconds, uint32_t count) {
		if (count < kMeasuredRun)
			return;
		frame_seconds[way] += seconds;
		frame_count[way] += count;
	}

	// Seconds per primitive of each way so far, 0 before it was measured.
	double GetCost(Path way) const { return cost[way]; }

private:
	Path path = Instanced;
	uint64_t frames = 0;
	double cost[2] = {0, 0};
	uint32_t samples[2] = {0, 0};
	double frame_seconds[2] = {0, 0};
	uint64_t frame_count[2] = {0, 0};
};

} // namespace vx::render
