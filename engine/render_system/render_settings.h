#pragma once

#include "engine/foundation/time.h"

#include <cstdint>

namespace vx::render {

// The render system's settings in one word: bits 0-3 the effects scale (the frame copy that
// framebuffer-reading surfaces sample is the internal resolution divided by it), bits 8-11 the
// anti-aliasing sample count of the forward technique.
struct RenderSettings {
	uint32_t word = 2u | (1u << 8);

	uint32_t GetEffectsScale() const { return word & 15u; }
	void SetEffectsScale(uint32_t scale) { word = (word & ~15u) | (scale & 15u); }
	uint32_t GetAASamples() const { return (word >> 8) & 15u; }
	// Only the low four bits of the count are kept.
	void SetAASamples(uint32_t samples) { word = (word & ~(15u << 8)) | ((samples & 15u) << 8); }
};

// What the render system may use, one bit each.
enum RenderCapability : uint8_t {
	// Targets other than the current one: the deferred technique, the frame's own targets and the
	// post-process passes need it.
	CapabilityOffscreen = 1,
	CapabilityShadowMaps = 2,
};

// Counters of one frame, reset when the frame begins.
struct FrameStatistics {
	// Low 32 bits of the engine's microsecond clock.
	uint32_t start_us = 0;
	uint32_t primitives = 0;
	uint32_t lines = 0;
	uint32_t triangles = 0;
	uint32_t instanced_batches = 0;
	uint32_t instances = 0;

	// When a frame begins: the start is now and the counters are zero.
	void Reset() { *this = FrameStatistics{uint32_t(time::now_us())}; }
};

} // namespace vx::render
