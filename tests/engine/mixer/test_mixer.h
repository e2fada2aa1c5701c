/*
 * Stands in for a real mixer so that a test can check which calls arrive, in what order and on
 * which worker. The mixer writes to a record that lives outside it, so the results can still be
 * read after the mixer is deleted. Open starts the update timer; Close stops it and drops the
 * streams that StreamData has kept.
 */
#pragma once

// A mixer without output that records what the base class asks of it.

#include "engine/mixer/extract_audio_data.h"
#include "engine/mixer/mixer.h"
#include "engine/task_system/bound_calls.h"
#include "engine/task_system/task_system.h"

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace vx::test {

struct MixerRecord {
	std::atomic<int> opens{0}, closes{0}, deleted{0}, updates{0};
	// Updates that ran elsewhere than on the mixer's worker, while workers exist.
	std::atomic<int> misplaced_updates{0};
	std::atomic<bool> deleted_on_own_worker{false};
	std::mutex lock;
	std::vector<std::string> calls; // "Close", "delete", "StreamData 63", "LoadSoundData name 1"...

	void Add(std::string call) {
		std::lock_guard<std::mutex> held(lock);
		calls.push_back(std::move(call));
	}
	// Empties the log as it hands it over, so the next Take holds only later calls.
	std::vector<std::string> Take() {
		std::lock_guard<std::mutex> held(lock);
		return std::exchange(calls, {});
	}
};

class TestMixer : public audio::Mixer {
public:
	explicit TestMixer(MixerRecord &record) : record(record) {}
	// The count goes up last: a thread that sees deleted rise can already read the worker flag and
	// find "delete" in the log.
	~TestMixer() override {
		record.deleted_on_own_worker = OnOwnWorker();
		record.Add("delete");
		++record.deleted;
	}

	bool Open() override {
		++record.opens;
		update_timer = audio::StartMixerUpdateTimer(this);
		return true;
	}
	void Close() override {
		++record.closes;
		record.Add("Close");
		// A repeated Close is still counted and logged, but finds a null timer and stops nothing.
		if (update_timer)
			audio::StopMixerUpdateTimer(update_timer);
		update_timer = nullptr;
		streams.clear();
	}
	float GetMasterVolume() override { return 1; }
	void SetMasterVolume(float) override {}
	audio::MixerChannel Start(audio::Sound *sound, audio::MixerChannelState state) override {
		record.Add("Start " + std::to_string(state.priority));
		return sound ? 0 : ChannelError;
	}
	audio::MixerChannel StreamData(AudioData *data, audio::MixerChannelState state) override {
		// The count is read before the mixer takes its own reference: data with one holder at
		// priority 63 logs "StreamData 63 refs 1", and null data logs "refs 0".
		record.Add("StreamData " + std::to_string(state.priority) + " refs " +
		           std::to_string(data ? data->get_refcount() : 0));
		if (!data || !free_channels)
			return ChannelError;
		// The channel is the index in streams: 0 for the first, 1 for the second. Stop frees none;
		// the numbers begin again after Close.
		streams.push_back(shared_ptr<AudioData>(data));
		return audio::MixerChannel(streams.size() - 1);
	}
	audio::MixerPlayState GetPlayState(audio::MixerChannel) override { return audio::MixerStopped; }
	audio::MixerChannelState GetChannelState(audio::MixerChannel) override { return default_channel_state; }
	void SetChannelState(audio::MixerChannel, audio::MixerChannelState) override {}
	time GetChannelPosition(audio::MixerChannel) override { return time(); }
	void SetChannelStreamDataTransform(audio::MixerChannel, const Matrix4 &) override {}
	void FlushChannelBuffers(audio::MixerChannel) override {}
	void Stop(audio::MixerChannel) override {}
	void Pause(audio::MixerChannel) override {}
	void Resume(audio::MixerChannel) override {}
	void StopAll() override {}
	void SeekStream(audio::MixerChannel, time) override {}
	void SetStreamLoopPoint(audio::MixerChannel, time) override {}
	Matrix4 GetListener() override { return Matrix4(); }
	void SetListener(const Matrix4 &) override {}
	// Needs data and a name that are not null, unlike StreamData, which accepts null data and
	// answers ChannelError.
	audio::sSound LoadSoundData(AudioData *data, const char *name) override {
		record.Add(std::string("LoadSoundData ") + name + " refs " + std::to_string(data->get_refcount()));
		if (decode_sounds)
			decoded_bytes = ExtractAudioData(data, decoded);
		audio::sSound sound(new audio::Sound(name));
		// The sound counts as ready before the caller gets it, even when nothing was decoded.
		sound->ready.exchange(1);
		return sound;
	}
	void FreeSound(audio::Sound *) override {}
	void Update() override {
		++record.updates;
		task_system *tasks = GetTaskSystem();
		if (tasks && tasks->GetWorkerCount() && !OnOwnWorker())
			++record.misplaced_updates;
	}

	// When false, StreamData takes no reference and answers ChannelError; Start ignores it.
	bool free_channels = true;
	// LoadSoundData decodes the data at once into `decoded` when set.
	bool decode_sounds = false;
	ByteArray decoded;
	uint64_t decoded_bytes = 0;
	std::vector<shared_ptr<AudioData>> streams;

private:
	// False without a task system, so deleted_on_own_worker then stays false too.
	bool OnOwnWorker() const {
		task_system *tasks = GetTaskSystem();
		return tasks && bound_calls::RunsBoundHere(*tasks, affinity.load());
	}

	// Must outlive the mixer, whose destructor still writes to it.
	MixerRecord &record;
};

} // namespace vx::test
