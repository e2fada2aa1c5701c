#pragma once

#include <epoxy/gl.h>

#include <utility>

// The direct-GL yardsticks' program: a vertex and a pixel stage compiled, linked and made current;
// the shaders are deleted once attached.
inline GLuint LinkedGlProgram(const char *vertex, const char *pixel) {
	const GLuint program = glCreateProgram();
	for (auto [stage, source] : {std::pair{GL_VERTEX_SHADER, vertex}, std::pair{GL_FRAGMENT_SHADER, pixel}}) {
		const GLuint shader = glCreateShader(stage);
		glShaderSource(shader, 1, &source, nullptr);
		glCompileShader(shader);
		glAttachShader(program, shader);
		glDeleteShader(shader);
	}
	glLinkProgram(program);
	glUseProgram(program);
	return program;
}
