#pragma once

// A video data for the worker's tests: its pictures are numbered instead of decoded. Every
// GetFrame is written into a shared journal (which data, which frame, which thread), can be held
// at a gate until the test lets it go, and writes its call number into plane 0.

#include "engine/foundation/thread.h"
#include "engine/video/video_data.h"

#include "tests/engine/video/stub_video_data.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

namespace vx::test {

struct JournalEntry {
	int data = 0;
	const VideoFrame *frame = nullptr;
	uint32_t thread = 0;
};

class Journal {
public:
	void Add(const JournalEntry &entry) {
		std::lock_guard<std::mutex> held(lock);
		entries.push_back(entry);
	}
	std::vector<JournalEntry> Entries() {
		std::lock_guard<std::mutex> held(lock);
		return entries;
	}
	size_t Size() {
		std::lock_guard<std::mutex> held(lock);
		return entries.size();
	}

private:
	std::mutex lock;
	std::vector<JournalEntry> entries;
};

// Holds each GetFrame that reaches it until the test lets one (or all) through.
class Gate {
public:
	// Called by GetFrame: counts the arrival and waits for a pass.
	void Pass() {
		std::unique_lock<std::mutex> held(lock);
		++arrived;
		changed.notify_all();
		changed.wait(held, [&] { return open || passes > 0; });
		if (!open)
			--passes;
	}
	// Waits until n GetFrame calls in all have reached the gate.
	void WaitForArrivals(int n) {
		std::unique_lock<std::mutex> held(lock);
		changed.wait(held, [&] { return arrived >= n; });
	}
	void LetOneThrough() {
		std::lock_guard<std::mutex> held(lock);
		++passes;
		changed.notify_all();
	}
	void Open() {
		std::lock_guard<std::mutex> held(lock);
		open = true;
		changed.notify_all();
	}
	int Arrivals() {
		std::lock_guard<std::mutex> held(lock);
		return arrived;
	}

private:
	std::mutex lock;
	std::condition_variable changed;
	int arrived = 0;
	int passes = 0;
	bool open = false;
};

class ScriptedVideoData : public StubVideoData {
public:
	ScriptedVideoData(int id, Journal &journal, Gate *gate = nullptr) : id(id), journal(journal), gate(gate) {
		format = {VideoFormat::YV12, 4, 2};
	}

	bool Open(uint32_t width, uint32_t height, uint32_t) override {
		std::lock_guard<critical_section> held(lock);
		format = {VideoFormat::YV12, width, height};
		open = true;
		return true;
	}
	void Close() override {
		std::lock_guard<critical_section> held(lock);
		open = false;
	}

	bool GetFrame(VideoFrame *frame) override {
		std::lock_guard<critical_section> held(lock);
		frame->BeginPicture();
		journal.Add({id, frame, CurrentThreadId()});
		if (gate)
			gate->Pass();
		const bool produced = open;
		if (produced) {
			BinaryBlob &plane = *frame->GetPlaneData(VideoFrame::Y);
			plane.Reset();
			plane.WriteInt(id);
			plane.WriteInt(++pictures);
		}
		frame->EndPicture();
		return produced;
	}

	int Pictures() const { return pictures; }

private:
	const int id;
	Journal &journal;
	Gate *gate;
	bool open = true;
	std::atomic<int> pictures{0};
};

} // namespace vx::test
