/*
 * Turns OpenGL debug messages into log lines. InstallDebugOutput registers OnDebugMessage with GL,
 * which then calls it for each message; the enum values become words, FormatDebugMessage builds
 * the line and debug() logs it. ClearGlErrors is separate: it empties the error flags that
 * glGetError reads.
 */
#include "engine/renderer/gl/debug_output.h"

#include "engine/foundation/format.h"
#include "engine/foundation/log.h"
#include "engine/foundation/string.h"

#include "engine/renderer/gl/library_epoxy.h"

namespace vx::egl {
namespace {

const char *SourceText(uint32_t source) {
	switch (source) {
	case GL_DEBUG_SOURCE_API: return "API";
	case GL_DEBUG_SOURCE_WINDOW_SYSTEM: return "Window system";
	case GL_DEBUG_SOURCE_SHADER_COMPILER: return "Shader compiler";
	case GL_DEBUG_SOURCE_THIRD_PARTY: return "3rd-party";
	case GL_DEBUG_SOURCE_APPLICATION: return "Application";
	default: return "Other";
	}
}

const char *TypeText(uint32_t type) {
	switch (type) {
	case GL_DEBUG_TYPE_ERROR: return "Error";
	case GL_DEBUG_TYPE_DEPRECATED_BEHAVIOR: return "Deprecated behavior";
	case GL_DEBUG_TYPE_UNDEFINED_BEHAVIOR: return "Undefined behavior";
	case GL_DEBUG_TYPE_PORTABILITY: return "Portability";
	case GL_DEBUG_TYPE_PERFORMANCE: return "Performance";
	default: return "Other";
	}
}

const char *SeverityText(uint32_t severity) {
	switch (severity) {
	case GL_DEBUG_SEVERITY_HIGH: return "High";
	case GL_DEBUG_SEVERITY_MEDIUM: return "Medium";
	case GL_DEBUG_SEVERITY_LOW: return "Low";
	// Notifications, GL's lowest severity, end up here too.
	default: return "Other";
	}
}

// GL null-terminates the message, so the length parameter can go unused.
void GLAPIENTRY OnDebugMessage(GLenum source, GLenum type, GLuint, GLenum severity, GLsizei, const GLchar *message,
                               const void *) {
	debug(FormatDebugMessage(source, type, severity, message).c_str());
}

} // namespace

string FormatDebugMessage(uint32_t source, uint32_t type, uint32_t severity, const char *message) {
	return format("(GL/%1/%2/%3): %4")
	    .arg(SourceText(source))
	    .arg(TypeText(type))
	    .arg(SeverityText(severity))
	    .arg(text_or_empty(message));
}

void InstallDebugOutput() {
	glEnable(GL_DEBUG_OUTPUT);
	// Makes GL run the callback on the calling thread before the offending call returns; otherwise
	// the driver may call it later or from another thread.
	glEnable(GL_DEBUG_OUTPUT_SYNCHRONOUS);
	glDebugMessageCallback(OnDebugMessage, nullptr);
}

// Each glGetError returns and clears one flag, hence the loop: with two recorded, the third call
// ends it.
void ClearGlErrors() {
	// Bounded: a lost context keeps answering GL_CONTEXT_LOST.
	for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
	}
}

} // namespace vx::egl
