/*
 * Builds a small GLSL 3.30 program in the constructor: the vertex source is edited as text, both
 * stages are attached, attribute locations are bound, and only then is the program linked. After a
 * successful link the locations are published in input_locations, the uniforms get starting values
 * and the shader is marked ready, so a failed link shows as a shader that is not ready. A GL
 * context must be current for construction and for the setters, which leave this program bound.
 */
#pragma once

// A GL program for drawing tests, made with raw GL calls: position (location 0) and optional
// normal (1) and UV0 (2) inputs; it draws a uniform colour, or its texture when textured.

#include "engine/renderer/gl/gl_shader_inputs.h"
#include "engine/renderer/shader.h"

#include "engine/math/matrix44.h"

#include <epoxy/gl.h>

#include <string>

namespace vx::test {

class TestShader : public gpu::Shader, public egl::ShaderInputs {
public:
	explicit TestShader(bool with_normal = false, bool with_uv = true) : gpu::Shader("test") {
		const char *vertex_with_uv = R"(#version 330 core
in vec3 vPosition;
in vec2 vUV0;
NORMAL
uniform mat4 projection;
out vec2 uv;
void main() { uv = vUV0; gl_Position = projection * vec4(vPosition, 1.0); })";
		const char *vertex_plain = R"(#version 330 core
in vec3 vPosition;
NORMAL
uniform mat4 projection;
out vec2 uv;
void main() { uv = vec2(0.0); gl_Position = projection * vec4(vPosition, 1.0); })";
		std::string vertex = with_uv ? vertex_with_uv : vertex_plain;
		vertex.replace(vertex.find("NORMAL"), 6, with_normal ? "in vec3 vNormal;\n" : "");
		// Using vNormal in main keeps it an active attribute; an input that is declared but unused
		// may be dropped by the linker and then has no location. The last brace is the one that
		// closes main.
		if (with_normal)
			vertex.insert(vertex.rfind('}'), "gl_PointSize = vNormal.x; ");
		const char *pixel = R"(#version 330 core
in vec2 uv;
uniform vec4 colour;
uniform sampler2D image;
uniform int textured;
out vec4 result;
void main() { result = textured != 0 ? texture(image, uv) : colour; })";
		program = glCreateProgram();
		Attach(GL_VERTEX_SHADER, vertex.c_str());
		Attach(GL_FRAGMENT_SHADER, pixel);
		// Attribute bindings take effect at the next link, so they must come before glLinkProgram.
		glBindAttribLocation(program, 0, "vPosition");
		glBindAttribLocation(program, 1, "vNormal");
		glBindAttribLocation(program, 2, "vUV0");
		glLinkProgram(program);
		GLint linked = 0;
		glGetProgramiv(program, GL_LINK_STATUS, &linked);
		if (!linked)
			return;
		const char *names[3] = {"vPosition", "vNormal", "vUV0"};
		// An input the program lacks gets -1, as vNormal does with the default arguments.
		for (int semantic = 0; semantic < 3; ++semantic)
			input_locations[semantic] = int8_t(glGetAttribLocation(program, names[semantic]));
		glUseProgram(program);
		SetProjection(Matrix44::Identity);
		SetColour(1, 1, 1, 1);
		glUniform1i(glGetUniformLocation(program, "image"), 0);
		glUniform1i(glGetUniformLocation(program, "textured"), 0);
		SetReady();
	}

	// The engine's matrices keep element (r, c) at e[4 r + c]: GL takes them transposed.
	void SetProjection(const Matrix44 &m) {
		glUseProgram(program);
		glUniformMatrix4fv(glGetUniformLocation(program, "projection"), 1, GL_TRUE, m.e);
	}
	void SetColour(float r, float g, float b, float a) {
		glUseProgram(program);
		glUniform4f(glGetUniformLocation(program, "colour"), r, g, b, a);
	}
	void SetTextured(bool on) {
		glUseProgram(program);
		glUniform1i(glGetUniformLocation(program, "textured"), on ? 1 : 0);
	}

private:
	void Attach(GLenum stage, const char *source) {
		const GLuint shader = glCreateShader(stage);
		glShaderSource(shader, 1, &source, nullptr);
		glCompileShader(shader);
		glAttachShader(program, shader);
		glDeleteShader(shader);
	}
};

} // namespace vx::test
