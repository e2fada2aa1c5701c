#pragma once

// What the engine and every audio codec plug-in share. Plug-ins are built against this header with
// the same compiler, so the order of the virtual operations below is the contract: append, never
// reorder or insert. Everything is inline, so that a plug-in needs no symbol of the mixer's library.

#include "engine/foundation/binary_blob.h"
#include "engine/foundation/shared_object.h"
#include "engine/foundation/time.h"
#include "engine/math/matrix4.h"
#include "engine/mixer/audio_format.h"

#include <cstdint>

namespace vx {

// An open stream of decoded audio, read frame by frame in its format. One thread uses it at a time.
class AudioData : public shared_object {
public:
	enum State : uint8_t {
		Ready = 0,        // more data can be read
		Ended = 1,        // the end was reached
		Disconnected = 2, // the source is lost
	};

	~AudioData() override = default;

	// Prepares reading; false on failure.
	virtual bool Open() = 0;
	// Stops reading and releases the source.
	virtual void Close() = 0;
	virtual State GetState() const = 0;
	// Moves the read position to a time of the data; false when that is not possible.
	virtual bool Seek(time position) = 0;
	// Writes the next frame (at most GetFrameSize bytes) into the buffer and sets the timestamp to
	// the frame's time; returns the bytes written. After 0, GetState tells why.
	virtual uint64_t GetFrame(void *buffer, time &timestamp) = 0;
	virtual uint64_t GetFrameSize() = 0;
	// A placement handed on by the mixer; a data without use for it ignores it.
	virtual void SetTransform(const Matrix4 &transform) = 0;
	// The total decoded size, to size a buffer for the whole data; 0 when unknown.
	virtual uint64_t GetDataSize() = 0;

	const AudioFormat &GetFormat() const { return format; }
	// True once the data is Ended or Disconnected.
	bool IsEOF() const { return GetState() != Ready; }
	// Appends the next frame to the blob at its cursor; returns the frame's time.
	time GetFrame(BinaryBlob &blob) {
		time timestamp;
		if (!blob.Grow(GetFrameSize()))
			return timestamp;
		const uint64_t written = GetFrame(blob.GetData() + blob.GetCursor(), timestamp);
		blob.Commit(written);
		return timestamp;
	}

protected:
	// Set by the implementation when it is created or opened.
	AudioFormat format;
};

} // namespace vx
