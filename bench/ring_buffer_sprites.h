#pragma once

// The sprite yardstick a good C programmer writes with SDL2 and OpenGL 3.3 core: a window and
// context of its own, one static index buffer, and the corners of each frame written straight into
// a ring buffer through an unsynchronised mapping of the next free range (the ring orphaned once
// when it wraps), then one indexed draw, alpha blended; a frame may end in glFinish. The context
// current before a frame is made current again after it.
//
// The vertex is either position and texture coordinate (two floats each, 16 bytes) or, with
// colour, those and a colour of four normalised bytes (20 bytes, as LÖVE's sprite batches send).

#include "bench/gl_window.h"
#include "bench/linked_gl_program.h"

#include <epoxy/gl.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace bench {

class RingBufferSprites {
public:
	// The sprite's texels: side x side RGBA8, the corners' positions in pixels of a width x height
	// frame with y up (colour) or in clip space (no colour).
	RingBufferSprites(int width, int height, bool colour) : width(width), height(height), colour(colour) {}

	int Stride() const { return colour ? 20 : 16; }

	// Starts the window and context once; false with SDL's error where it cannot.
	bool Start(const uint8_t *texels, int side) {
		if (gl.IsOpen())
			return true;
		// A depth buffer as the engine's window has, cleared with the colour as its clears do.
		if (!gl.Open("ring", width, height, 24))
			return false;
		CurrentGlWindow current(gl);
		program = Program();
		glGenVertexArrays(1, &vao);
		glBindVertexArray(vao);
		glGenBuffers(1, &vertices);
		glGenBuffers(1, &indices);
		glBindBuffer(GL_ARRAY_BUFFER, vertices);
		glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices);
		glEnableVertexAttribArray(0);
		glEnableVertexAttribArray(1);
		glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, Stride(), nullptr);
		glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, Stride(), reinterpret_cast<const void *>(8));
		if (colour) {
			glEnableVertexAttribArray(2);
			glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, Stride(), reinterpret_cast<const void *>(16));
		}
		glGenTextures(1, &texture);
		glActiveTexture(GL_TEXTURE0);
		glBindTexture(GL_TEXTURE_2D, texture);
		glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, side, side, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
		glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
		glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
		glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
		glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
		glDisable(GL_DEPTH_TEST);
		glDepthMask(GL_FALSE);
		glDisable(GL_CULL_FACE);
		glEnable(GL_BLEND);
		glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
		glViewport(0, 0, width, height);
		SDL_GL_SetSwapInterval(0);
		return true;
	}

	// One frame of n sprites whose corners fill(out, n) writes, Stride() bytes each, four per
	// sprite: clear (colour and depth, as the engines' clears do), stream, one draw, show, and with
	// finish wait until GL has drawn it.
	template <class Fill> void Frame(int64_t n, Fill fill, bool finish = true) {
		CurrentGlWindow current(gl);
		if (n > index_capacity) {
			std::vector<uint32_t> list(size_t(n) * 6);
			for (int64_t q = 0; q < n; ++q) {
				const uint32_t b = uint32_t(q * 4), quad[6] = {b, b + 1, b + 2, b, b + 2, b + 3};
				std::memcpy(&list[size_t(q) * 6], quad, sizeof quad);
			}
			glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(list.size() * 4), list.data(), GL_STATIC_DRAW);
			index_capacity = n;
		}
		const GLsizeiptr bytes = GLsizeiptr(n * 4 * Stride());
		// Three frames fit before the ring wraps; a wrap orphans the storage, which GL keeps while
		// earlier draws still read it.
		if (bytes * 3 > ring_size) {
			ring_size = bytes * 3;
			glBufferData(GL_ARRAY_BUFFER, ring_size, nullptr, GL_STREAM_DRAW);
			ring_offset = 0;
		} else if (ring_offset + bytes > ring_size) {
			glBufferData(GL_ARRAY_BUFFER, ring_size, nullptr, GL_STREAM_DRAW);
			ring_offset = 0;
		}
		glClearColor(0, 0, 0, 1);
		glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
		void *out = glMapBufferRange(GL_ARRAY_BUFFER, ring_offset, bytes,
		                             GL_MAP_WRITE_BIT | GL_MAP_UNSYNCHRONIZED_BIT | GL_MAP_INVALIDATE_RANGE_BIT);
		if (out) {
			fill(static_cast<uint8_t *>(out), n);
			glUnmapBuffer(GL_ARRAY_BUFFER);
			// The draw's base vertex moves to the range just written.
			glDrawElementsBaseVertex(GL_TRIANGLES, GLsizei(n * 6), GL_UNSIGNED_INT, nullptr,
			                         GLint(ring_offset / Stride()));
			ring_offset += bytes;
		}
		current.Swap();
		if (finish)
			glFinish();
	}

	// Waits until GL has drawn every frame so far.
	void Finish() {
		CurrentGlWindow current(gl);
		glFinish();
	}

private:
	GLuint Program() const {
		const char *vertex_plain = R"(#version 330 core
layout(location = 0) in vec2 position;
layout(location = 1) in vec2 uv0;
out vec2 uv;
void main() { uv = uv0; gl_Position = vec4(position, 0.0, 1.0); })";
		const char *pixel_plain = R"(#version 330 core
in vec2 uv;
uniform sampler2D image;
out vec4 result;
void main() { result = texture(image, uv); })";
		const char *vertex_colour = R"(#version 330 core
layout(location = 0) in vec2 position;
layout(location = 1) in vec2 uv0;
layout(location = 2) in vec4 colour;
uniform vec2 to_clip;
out vec2 uv;
out vec4 c;
void main() { uv = uv0; c = colour; gl_Position = vec4(position * to_clip - 1.0, 0.0, 1.0); })";
		const char *pixel_colour = R"(#version 330 core
in vec2 uv;
in vec4 c;
uniform sampler2D image;
out vec4 result;
void main() { result = texture(image, uv) * c; })";
		const GLuint linked =
		    colour ? LinkedGlProgram(vertex_colour, pixel_colour) : LinkedGlProgram(vertex_plain, pixel_plain);
		glUniform1i(glGetUniformLocation(linked, "image"), 0);
		if (colour)
			glUniform2f(glGetUniformLocation(linked, "to_clip"), 2.f / float(width), 2.f / float(height));
		return linked;
	}

	int width, height;
	bool colour;
	GlWindow gl;
	GLuint program = 0, vao = 0, vertices = 0, indices = 0, texture = 0;
	int64_t index_capacity = 0;
	GLsizeiptr ring_size = 0, ring_offset = 0;
};

} // namespace bench
