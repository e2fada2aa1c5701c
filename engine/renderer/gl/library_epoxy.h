/*
 * Routes the back end's OpenGL calls through a table of pointers, so they make no link-time
 * reference to libepoxy's symbols. One macro lists the GL names, and a struct expands it into a
 * member per name, each starting on a function that does nothing. The macros at the end turn plain
 * calls such as glClear(mask) into calls through that table. LoadEpoxy has to answer true before
 * those calls have an effect. The order matters: epoxy's header first, then the struct that reads
 * its declarations, then the macros that take over its names.
 */
#pragma once

// libepoxy is loaded when the first GL context is made, not at exec: a script that opens no window
// never uses it. The GL calls of the back end keep their names; each one goes through epoxy's own
// pointer of that function, which epoxy resolves on first call as when the program was linked
// against it. Only the OpenGL back end's files include this header, in place of <epoxy/gl.h>.
// A GL function not listed here fails to link (an undefined epoxy_gl... symbol): add it to the
// list and to the names below.
#include <epoxy/gl.h>

#include <type_traits>

namespace vx::egl {

// The list is a macro that takes another macro X and applies it to each name, so one list can
// serve several expansions. Epoxy's header has already made these names macros themselves, for
// instance glClear for epoxy_glClear. X must therefore use its argument only next to ## or #,
// where the preprocessor leaves it unexpanded. An X that handed the name on to a second macro here
// would pass epoxy_glClear, and pasting the prefix again would give epoxy_epoxy_glClear. Every
// line but the last ends in a backslash; without it the list would stop there.
#define VX_EPOXY_ENTRY_POINTS(X)                                                                                       \
	X(glActiveTexture)                                                                                                 \
	X(glAttachShader)                                                                                                  \
	X(glBindBuffer)                                                                                                    \
	X(glBindBufferBase)                                                                                                \
	X(glBindBufferRange)                                                                                               \
	X(glBindFramebuffer)                                                                                               \
	X(glBindRenderbuffer)                                                                                              \
	X(glBindTexture)                                                                                                   \
	X(glBindVertexArray)                                                                                               \
	X(glBlendEquation)                                                                                                 \
	X(glBlendEquationSeparate)                                                                                         \
	X(glBlendFunc)                                                                                                     \
	X(glBlendFuncSeparate)                                                                                             \
	X(glBlitFramebuffer)                                                                                               \
	X(glBufferData)                                                                                                    \
	X(glBufferStorage)                                                                                                 \
	X(glBufferSubData)                                                                                                 \
	X(glCheckFramebufferStatus)                                                                                        \
	X(glClear)                                                                                                         \
	X(glClearColor)                                                                                                    \
	X(glClearDepth)                                                                                                    \
	X(glClearStencil)                                                                                                  \
	X(glClientWaitSync)                                                                                                \
	X(glColorMask)                                                                                                     \
	X(glCompileShader)                                                                                                 \
	X(glCompressedTexImage2D)                                                                                          \
	X(glCompressedTexImage3D)                                                                                          \
	X(glCopyBufferSubData)                                                                                             \
	X(glCreateProgram)                                                                                                 \
	X(glCreateShader)                                                                                                  \
	X(glCullFace)                                                                                                      \
	X(glDebugMessageCallback)                                                                                          \
	X(glDeleteBuffers)                                                                                                 \
	X(glDeleteFramebuffers)                                                                                            \
	X(glDeleteProgram)                                                                                                 \
	X(glDeleteRenderbuffers)                                                                                           \
	X(glDeleteShader)                                                                                                  \
	X(glDeleteSync)                                                                                                    \
	X(glDeleteTextures)                                                                                                \
	X(glDeleteVertexArrays)                                                                                            \
	X(glDepthFunc)                                                                                                     \
	X(glDepthMask)                                                                                                     \
	X(glDepthRange)                                                                                                    \
	X(glDetachShader)                                                                                                  \
	X(glDisable)                                                                                                       \
	X(glDisableVertexAttribArray)                                                                                      \
	X(glDrawArrays)                                                                                                    \
	X(glDrawArraysInstanced)                                                                                           \
	X(glDrawBuffer)                                                                                                    \
	X(glDrawBuffers)                                                                                                   \
	X(glDrawElements)                                                                                                  \
	X(glDrawElementsBaseVertex)                                                                                        \
	X(glDrawElementsInstanced)                                                                                         \
	X(glDrawElementsInstancedBaseVertex)                                                                               \
	X(glDrawRangeElements)                                                                                             \
	X(glEnable)                                                                                                        \
	X(glEnableVertexAttribArray)                                                                                       \
	X(glFenceSync)                                                                                                     \
	X(glFinish)                                                                                                        \
	X(glFlush)                                                                                                         \
	X(glFlushMappedBufferRange)                                                                                        \
	X(glFramebufferRenderbuffer)                                                                                       \
	X(glFramebufferTexture2D)                                                                                          \
	X(glFrontFace)                                                                                                     \
	X(glGenBuffers)                                                                                                    \
	X(glGenFramebuffers)                                                                                               \
	X(glGenRenderbuffers)                                                                                              \
	X(glGenTextures)                                                                                                   \
	X(glGenVertexArrays)                                                                                               \
	X(glGenerateMipmap)                                                                                                \
	X(glGetAttribLocation)                                                                                             \
	X(glGetBooleanv)                                                                                                   \
	X(glGetBufferSubData)                                                                                              \
	X(glGetError)                                                                                                      \
	X(glGetFloatv)                                                                                                     \
	X(glGetIntegerv)                                                                                                   \
	X(glGetProgramInfoLog)                                                                                             \
	X(glGetProgramiv)                                                                                                  \
	X(glGetShaderInfoLog)                                                                                              \
	X(glGetShaderiv)                                                                                                   \
	X(glGetString)                                                                                                     \
	X(glGetTexImage)                                                                                                   \
	X(glGetTexLevelParameteriv)                                                                                        \
	X(glGetTextureSubImage)                                                                                            \
	X(glGetUniformBlockIndex)                                                                                          \
	X(glGetUniformLocation)                                                                                            \
	X(glHint)                                                                                                          \
	X(glInvalidateBufferData)                                                                                          \
	X(glIsEnabled)                                                                                                     \
	X(glLineWidth)                                                                                                     \
	X(glLinkProgram)                                                                                                   \
	X(glMapBuffer)                                                                                                     \
	X(glMapBufferRange)                                                                                                \
	X(glMultiDrawArrays)                                                                                               \
	X(glMultiDrawElements)                                                                                             \
	X(glPixelStorei)                                                                                                   \
	X(glPointSize)                                                                                                     \
	X(glPolygonMode)                                                                                                   \
	X(glPolygonOffset)                                                                                                 \
	X(glReadBuffer)                                                                                                    \
	X(glReadPixels)                                                                                                    \
	X(glRenderbufferStorageMultisample)                                                                                \
	X(glScissor)                                                                                                       \
	X(glShaderSource)                                                                                                  \
	X(glStencilFunc)                                                                                                   \
	X(glStencilMask)                                                                                                   \
	X(glStencilOp)                                                                                                     \
	X(glTexImage2D)                                                                                                    \
	X(glTexImage3D)                                                                                                    \
	X(glTexParameterf)                                                                                                 \
	X(glTexParameteri)                                                                                                 \
	X(glTexStorage2D)                                                                                                  \
	X(glTexStorage3D)                                                                                                  \
	X(glTexSubImage2D)                                                                                                 \
	X(glTexSubImage3D)                                                                                                 \
	X(glUniform1f)                                                                                                     \
	X(glUniform1fv)                                                                                                    \
	X(glUniform1i)                                                                                                     \
	X(glUniform1iv)                                                                                                    \
	X(glUniform1ui)                                                                                                    \
	X(glUniform1uiv)                                                                                                   \
	X(glUniform2f)                                                                                                     \
	X(glUniform2fv)                                                                                                    \
	X(glUniform2i)                                                                                                     \
	X(glUniform2iv)                                                                                                    \
	X(glUniform2uiv)                                                                                                   \
	X(glUniform3f)                                                                                                     \
	X(glUniform3fv)                                                                                                    \
	X(glUniform3iv)                                                                                                    \
	X(glUniform3uiv)                                                                                                   \
	X(glUniform4f)                                                                                                     \
	X(glUniform4fv)                                                                                                    \
	X(glUniform4i)                                                                                                     \
	X(glUniform4iv)                                                                                                    \
	X(glUniform4uiv)                                                                                                   \
	X(glUniformBlockBinding)                                                                                           \
	X(glUniformMatrix2fv)                                                                                              \
	X(glUniformMatrix3fv)                                                                                              \
	X(glUniformMatrix4fv)                                                                                              \
	X(glUnmapBuffer)                                                                                                   \
	X(glUseProgram)                                                                                                    \
	X(glVertexAttribDivisor)                                                                                           \
	X(glVertexAttribIPointer)                                                                                          \
	X(glVertexAttribPointer)                                                                                           \
	X(glViewport)                                                                                                      \
	X(glWaitSync)

namespace epoxy_detail {
// What a GL call does before epoxy is loaded, or when it could not be: nothing, and it answers
// zero. (Without a context GL calls do nothing anyway.)
template <class F> struct Missing;
// Matches a pointer to a function and splits it into the return type R and the parameter types A.
// For glCreateShader R is GLuint and A is the single GLenum; for epoxy_gl_version A is empty. The
// general template above is only declared, so another kind of type, such as a function with C
// variadic arguments, stops the build instead of getting a wrong filler.
template <class R, class... A> struct Missing<R (*)(A...)> {
	// The parameters have no names because they are ignored. The signature equals that of the GL
	// function, so a call through the pointer is well defined, and output arguments are left as
	// the caller set them.
	static R Call(A...) {
		// R{} is zero for numbers, false for bool and null for pointers. The test is made at
		// compile time, since a void function such as glClear has no value to build; its body is
		// then empty. A function that returns void * is not void, so glMapBuffer takes the first
		// way and answers null.
		if constexpr (!std::is_void_v<R>)
			return R{};
	}
	// The GL members of EpoxyLibrary point at a variable that holds a function, not at a function,
	// so the filler needs such a variable too. There is one per function type, not per name:
	// glEnable and glDisable both take a GLenum and return nothing, so both start at the same
	// pointer. To load a function, replace the member; writing through it would change every other
	// entry that still shares the variable. Being inline, it is one object across all source files
	// that include this header.
	static inline R (*pointer)(A...) = &Call;
};
} // namespace epoxy_detail

// Each member points at epoxy's variable of the same name, which holds that GL function.
struct EpoxyLibrary {
// For glClear this declares a member epoxy_glClear whose type is a pointer to epoxy's variable of
// that name. The variable appears only inside decltype, which is not evaluated, so its type is
// read without making the linker look for it. Taking &::epoxy_glClear here instead would tie the
// program to libepoxy at start. The default is an address known at compile time, so the members
// are set before the constructors of global objects run, and they start out non-null.
#define VX_EPOXY_ENTRY_POINT(name)                                                                                     \
	decltype(::epoxy_##name) *epoxy_##name = &epoxy_detail::Missing<decltype(::epoxy_##name)>::pointer;
	VX_EPOXY_ENTRY_POINTS(VX_EPOXY_ENTRY_POINT)
#undef VX_EPOXY_ENTRY_POINT
	decltype(&::epoxy_gl_version) gl_version = &epoxy_detail::Missing<decltype(&::epoxy_gl_version)>::Call;
	// epoxy_has_gl_extension and epoxy_gl_version are ordinary functions in epoxy, not variables
	// that hold one, so these two members store the function's address itself and start on Call
	// rather than on pointer. Until they are replaced, each extension is reported as absent and
	// the version as 0, which is lower than any real one, so checks for a feature answer no.
	decltype(&::epoxy_has_gl_extension) has_gl_extension =
	    &epoxy_detail::Missing<decltype(&::epoxy_has_gl_extension)>::Call;
};

// Loads libepoxy once and fills the entry points; false when it cannot be loaded (logged once).
bool LoadEpoxy();

// The entry points; before LoadEpoxy answered true, every call does nothing.
inline EpoxyLibrary epoxy_library;
// The macros below read the table through this function. It hands out a const reference, so
// calling code cannot repoint a member by accident; code that fills the table has to name
// epoxy_library itself. No lock is taken on this path, which runs for each GL call, so the table
// has to be filled before another thread starts making GL calls.
inline const EpoxyLibrary &Epoxy() { return epoxy_library; }

} // namespace vx::egl

#undef epoxy_gl_version
// Code that calls epoxy_gl_version() becomes (::vx::egl::Epoxy().gl_version)(), a call through the
// stored address. The macro must stand below the struct: above it, ::epoxy_gl_version in the
// member's decltype would be rewritten too and would not compile. The leading :: makes the macro
// work from any namespace. Epoxy gives the version as ten times the major number plus the minor,
// so GL 4.5 reads as 45 and a check for it is written >= 45.
#define epoxy_gl_version (::vx::egl::Epoxy().gl_version)
#undef epoxy_has_gl_extension
#define epoxy_has_gl_extension (::vx::egl::Epoxy().has_gl_extension)
#undef glActiveTexture
// The pattern for every GL macro below. The #undef is needed because epoxy's header already
// defines the name with another body, and a second, different definition is an error.
// glActiveTexture(GL_TEXTURE0) becomes (*::vx::egl::Epoxy().epoxy_glActiveTexture)(GL_TEXTURE0):
// the member is selected first, the star then reads the function pointer it points at, and that is
// called. Epoxy's variable is read again on each call, so once epoxy has swapped its resolver for
// the driver's function, later calls go straight there. The parentheses keep the star from
// applying to the call's result.
#define glActiveTexture (*::vx::egl::Epoxy().epoxy_glActiveTexture)
#undef glAttachShader
// The member must exist under the same name in the list above. A macro without a list entry
// compiles until the name is used, and then fails for want of a member; a list entry without a
// macro leaves epoxy's own name in force, which the linker then cannot find.
#define glAttachShader (*::vx::egl::Epoxy().epoxy_glAttachShader)
#undef glBindBuffer
#define glBindBuffer (*::vx::egl::Epoxy().epoxy_glBindBuffer)
#undef glBindBufferBase
#define glBindBufferBase (*::vx::egl::Epoxy().epoxy_glBindBufferBase)
#undef glBindBufferRange
#define glBindBufferRange (*::vx::egl::Epoxy().epoxy_glBindBufferRange)
#undef glBindFramebuffer
#define glBindFramebuffer (*::vx::egl::Epoxy().epoxy_glBindFramebuffer)
#undef glBindRenderbuffer
#define glBindRenderbuffer (*::vx::egl::Epoxy().epoxy_glBindRenderbuffer)
#undef glBindTexture
#define glBindTexture (*::vx::egl::Epoxy().epoxy_glBindTexture)
#undef glBindVertexArray
#define glBindVertexArray (*::vx::egl::Epoxy().epoxy_glBindVertexArray)
#undef glBlendEquation
#define glBlendEquation (*::vx::egl::Epoxy().epoxy_glBlendEquation)
#undef glBlendEquationSeparate
#define glBlendEquationSeparate (*::vx::egl::Epoxy().epoxy_glBlendEquationSeparate)
#undef glBlendFunc
#define glBlendFunc (*::vx::egl::Epoxy().epoxy_glBlendFunc)
#undef glBlendFuncSeparate
#define glBlendFuncSeparate (*::vx::egl::Epoxy().epoxy_glBlendFuncSeparate)
#undef glBlitFramebuffer
#define glBlitFramebuffer (*::vx::egl::Epoxy().epoxy_glBlitFramebuffer)
#undef glBufferData
#define glBufferData (*::vx::egl::Epoxy().epoxy_glBufferData)
#undef glBufferStorage
// Core only from GL 4.4, or with GL_ARB_buffer_storage. Epoxy looks the function up on the first
// call and by default ends the program when it finds no provider, so test epoxy_gl_version() >= 44
// or the extension before the call.
#define glBufferStorage (*::vx::egl::Epoxy().epoxy_glBufferStorage)
#undef glBufferSubData
#define glBufferSubData (*::vx::egl::Epoxy().epoxy_glBufferSubData)
#undef glCheckFramebufferStatus
// Answers 0 before epoxy is loaded. That is not GL_FRAMEBUFFER_COMPLETE, so a check against the
// complete value fails instead of passing by chance. Real GL also gives 0 when the call itself is
// in error.
#define glCheckFramebufferStatus (*::vx::egl::Epoxy().epoxy_glCheckFramebufferStatus)
#undef glClear
#define glClear (*::vx::egl::Epoxy().epoxy_glClear)
#undef glClearColor
#define glClearColor (*::vx::egl::Epoxy().epoxy_glClearColor)
#undef glClearDepth
#define glClearDepth (*::vx::egl::Epoxy().epoxy_glClearDepth)
#undef glClearStencil
#define glClearStencil (*::vx::egl::Epoxy().epoxy_glClearStencil)
#undef glClientWaitSync
// The 0 given before loading is none of GL's four results, neither GL_ALREADY_SIGNALED,
// GL_CONDITION_SATISFIED, GL_TIMEOUT_EXPIRED nor GL_WAIT_FAILED. A loop that repeats until the
// fence is signaled would not end on it, so such a loop needs a way out for other values.
#define glClientWaitSync (*::vx::egl::Epoxy().epoxy_glClientWaitSync)
#undef glColorMask
#define glColorMask (*::vx::egl::Epoxy().epoxy_glColorMask)
#undef glCompileShader
#define glCompileShader (*::vx::egl::Epoxy().epoxy_glCompileShader)
#undef glCompressedTexImage2D
#define glCompressedTexImage2D (*::vx::egl::Epoxy().epoxy_glCompressedTexImage2D)
#undef glCompressedTexImage3D
#define glCompressedTexImage3D (*::vx::egl::Epoxy().epoxy_glCompressedTexImage3D)
#undef glCopyBufferSubData
#define glCopyBufferSubData (*::vx::egl::Epoxy().epoxy_glCopyBufferSubData)
#undef glCreateProgram
// Returns 0 before loading, which GL also uses for failure, so one test for 0 covers both.
// glCreateShader behaves alike.
#define glCreateProgram (*::vx::egl::Epoxy().epoxy_glCreateProgram)
#undef glCreateShader
#define glCreateShader (*::vx::egl::Epoxy().epoxy_glCreateShader)
#undef glCullFace
#define glCullFace (*::vx::egl::Epoxy().epoxy_glCullFace)
#undef glDebugMessageCallback
// A callback passed before loading is dropped, not remembered, so it has to be set after LoadEpoxy
// has answered true and with a context current. The function is core from GL 4.3 and otherwise
// needs GL_KHR_debug.
#define glDebugMessageCallback (*::vx::egl::Epoxy().epoxy_glDebugMessageCallback)
#undef glDeleteBuffers
#define glDeleteBuffers (*::vx::egl::Epoxy().epoxy_glDeleteBuffers)
#undef glDeleteFramebuffers
#define glDeleteFramebuffers (*::vx::egl::Epoxy().epoxy_glDeleteFramebuffers)
#undef glDeleteProgram
#define glDeleteProgram (*::vx::egl::Epoxy().epoxy_glDeleteProgram)
#undef glDeleteRenderbuffers
#define glDeleteRenderbuffers (*::vx::egl::Epoxy().epoxy_glDeleteRenderbuffers)
#undef glDeleteShader
#define glDeleteShader (*::vx::egl::Epoxy().epoxy_glDeleteShader)
#undef glDeleteSync
#define glDeleteSync (*::vx::egl::Epoxy().epoxy_glDeleteSync)
#undef glDeleteTextures
#define glDeleteTextures (*::vx::egl::Epoxy().epoxy_glDeleteTextures)
#undef glDeleteVertexArrays
#define glDeleteVertexArrays (*::vx::egl::Epoxy().epoxy_glDeleteVertexArrays)
#undef glDepthFunc
#define glDepthFunc (*::vx::egl::Epoxy().epoxy_glDepthFunc)
#undef glDepthMask
#define glDepthMask (*::vx::egl::Epoxy().epoxy_glDepthMask)
#undef glDepthRange
#define glDepthRange (*::vx::egl::Epoxy().epoxy_glDepthRange)
#undef glDetachShader
#define glDetachShader (*::vx::egl::Epoxy().epoxy_glDetachShader)
#undef glDisable
#define glDisable (*::vx::egl::Epoxy().epoxy_glDisable)
#undef glDisableVertexAttribArray
#define glDisableVertexAttribArray (*::vx::egl::Epoxy().epoxy_glDisableVertexAttribArray)
#undef glDrawArrays
#define glDrawArrays (*::vx::egl::Epoxy().epoxy_glDrawArrays)
#undef glDrawArraysInstanced
#define glDrawArraysInstanced (*::vx::egl::Epoxy().epoxy_glDrawArraysInstanced)
#undef glDrawBuffer
#define glDrawBuffer (*::vx::egl::Epoxy().epoxy_glDrawBuffer)
#undef glDrawBuffers
#define glDrawBuffers (*::vx::egl::Epoxy().epoxy_glDrawBuffers)
#undef glDrawElements
#define glDrawElements (*::vx::egl::Epoxy().epoxy_glDrawElements)
#undef glDrawElementsBaseVertex
// The preprocessor replaces whole names only, so the macro for glDrawElements does not touch the
// start of this one. That is why each variant needs its own list entry and its own macro.
#define glDrawElementsBaseVertex (*::vx::egl::Epoxy().epoxy_glDrawElementsBaseVertex)
#undef glDrawElementsInstanced
#define glDrawElementsInstanced (*::vx::egl::Epoxy().epoxy_glDrawElementsInstanced)
#undef glDrawElementsInstancedBaseVertex
#define glDrawElementsInstancedBaseVertex (*::vx::egl::Epoxy().epoxy_glDrawElementsInstancedBaseVertex)
#undef glDrawRangeElements
#define glDrawRangeElements (*::vx::egl::Epoxy().epoxy_glDrawRangeElements)
#undef glEnable
#define glEnable (*::vx::egl::Epoxy().epoxy_glEnable)
#undef glEnableVertexAttribArray
#define glEnableVertexAttribArray (*::vx::egl::Epoxy().epoxy_glEnableVertexAttribArray)
#undef glFenceSync
// Gives a null sync before loading, the same as GL does on error. Test for it before
// glClientWaitSync or glWaitSync; glDeleteSync ignores null, so it needs no test.
#define glFenceSync (*::vx::egl::Epoxy().epoxy_glFenceSync)
#undef glFinish
#define glFinish (*::vx::egl::Epoxy().epoxy_glFinish)
#undef glFlush
#define glFlush (*::vx::egl::Epoxy().epoxy_glFlush)
#undef glFlushMappedBufferRange
#define glFlushMappedBufferRange (*::vx::egl::Epoxy().epoxy_glFlushMappedBufferRange)
#undef glFramebufferRenderbuffer
#define glFramebufferRenderbuffer (*::vx::egl::Epoxy().epoxy_glFramebufferRenderbuffer)
#undef glFramebufferTexture2D
#define glFramebufferTexture2D (*::vx::egl::Epoxy().epoxy_glFramebufferTexture2D)
#undef glFrontFace
#define glFrontFace (*::vx::egl::Epoxy().epoxy_glFrontFace)
#undef glGenBuffers
// The new names come back through the pointer argument, so before loading the array keeps what it
// held. Start it at zero: with GLuint id = 0, an id that is still 0 afterwards shows that no
// buffer was made, since GL does not hand out 0. The other glGen functions that fill an array work
// in the same way.
#define glGenBuffers (*::vx::egl::Epoxy().epoxy_glGenBuffers)
#undef glGenFramebuffers
#define glGenFramebuffers (*::vx::egl::Epoxy().epoxy_glGenFramebuffers)
#undef glGenRenderbuffers
#define glGenRenderbuffers (*::vx::egl::Epoxy().epoxy_glGenRenderbuffers)
#undef glGenTextures
#define glGenTextures (*::vx::egl::Epoxy().epoxy_glGenTextures)
#undef glGenVertexArrays
#define glGenVertexArrays (*::vx::egl::Epoxy().epoxy_glGenVertexArrays)
#undef glGenerateMipmap
#define glGenerateMipmap (*::vx::egl::Epoxy().epoxy_glGenerateMipmap)
#undef glGetAttribLocation
// GL reports an unknown attribute as -1, but before loading the answer is 0, which is a valid
// location. Code that tests only for -1 takes it as found, so the result means something only once
// LoadEpoxy has answered true.
#define glGetAttribLocation (*::vx::egl::Epoxy().epoxy_glGetAttribLocation)
#undef glGetBooleanv
#define glGetBooleanv (*::vx::egl::Epoxy().epoxy_glGetBooleanv)
#undef glGetBufferSubData
#define glGetBufferSubData (*::vx::egl::Epoxy().epoxy_glGetBufferSubData)
#undef glGetError
// Answers 0 before loading, which equals GL_NO_ERROR. A loop that drains errors therefore ends at
// once, but the lack of an error then says nothing about whether the calls before it did anything.
#define glGetError (*::vx::egl::Epoxy().epoxy_glGetError)
#undef glGetFloatv
#define glGetFloatv (*::vx::egl::Epoxy().epoxy_glGetFloatv)
#undef glGetIntegerv
// Writes its answer through the pointer and returns nothing, so before loading the variable keeps
// its old value. With GLint size = 0 the caller then reads 0; without the initial value it reads
// garbage.
#define glGetIntegerv (*::vx::egl::Epoxy().epoxy_glGetIntegerv)
#undef glGetProgramInfoLog
#define glGetProgramInfoLog (*::vx::egl::Epoxy().epoxy_glGetProgramInfoLog)
#undef glGetProgramiv
// GL_LINK_STATUS read into a variable that starts at GL_FALSE stays a failure when nothing was
// loaded. Started at GL_TRUE, a program that was never linked would look linked. glGetShaderiv
// with GL_COMPILE_STATUS follows the same rule.
#define glGetProgramiv (*::vx::egl::Epoxy().epoxy_glGetProgramiv)
#undef glGetShaderInfoLog
#define glGetShaderInfoLog (*::vx::egl::Epoxy().epoxy_glGetShaderInfoLog)
#undef glGetShaderiv
#define glGetShaderiv (*::vx::egl::Epoxy().epoxy_glGetShaderiv)
#undef glGetString
// Returns null before loading, and GL itself returns null on an error, so test the pointer before
// making a string of it.
#define glGetString (*::vx::egl::Epoxy().epoxy_glGetString)
#undef glGetTexImage
#define glGetTexImage (*::vx::egl::Epoxy().epoxy_glGetTexImage)
#undef glGetTexLevelParameteriv
#define glGetTexLevelParameteriv (*::vx::egl::Epoxy().epoxy_glGetTexLevelParameteriv)
#undef glGetTextureSubImage
// Core from GL 4.5, or with GL_ARB_get_texture_sub_image, so it needs a check such as
// epoxy_gl_version() >= 45 first. On an older context glGetTexImage is the way to read a whole
// level.
#define glGetTextureSubImage (*::vx::egl::Epoxy().epoxy_glGetTextureSubImage)
#undef glGetUniformBlockIndex
// A block that does not exist gives GL_INVALID_INDEX from real GL. Before loading the answer is 0,
// which can be the index of a real block, so a test against GL_INVALID_INDEX does not notice it.
#define glGetUniformBlockIndex (*::vx::egl::Epoxy().epoxy_glGetUniformBlockIndex)
#undef glGetUniformLocation
// Real GL gives -1 for a uniform it does not know, and the glUniform calls silently ignore -1. The
// 0 given before loading is an ordinary location, so a location must not be looked up and cached
// before loading and then used afterwards.
#define glGetUniformLocation (*::vx::egl::Epoxy().epoxy_glGetUniformLocation)
#undef glHint
#define glHint (*::vx::egl::Epoxy().epoxy_glHint)
#undef glInvalidateBufferData
#define glInvalidateBufferData (*::vx::egl::Epoxy().epoxy_glInvalidateBufferData)
#undef glIsEnabled
// Answers GL_FALSE before loading, whatever was passed to glEnable, because nothing keeps that
// state.
#define glIsEnabled (*::vx::egl::Epoxy().epoxy_glIsEnabled)
#undef glLineWidth
#define glLineWidth (*::vx::egl::Epoxy().epoxy_glLineWidth)
#undef glLinkProgram
#define glLinkProgram (*::vx::egl::Epoxy().epoxy_glLinkProgram)
#undef glMapBuffer
#define glMapBuffer (*::vx::egl::Epoxy().epoxy_glMapBuffer)
#undef glMapBufferRange
// Returns null before loading and on a GL error, so test the pointer before writing through it.
// The pointer is to the start of the range: for offset 256 the first byte is index 0, not 256.
#define glMapBufferRange (*::vx::egl::Epoxy().epoxy_glMapBufferRange)
#undef glMultiDrawArrays
#define glMultiDrawArrays (*::vx::egl::Epoxy().epoxy_glMultiDrawArrays)
#undef glMultiDrawElements
#define glMultiDrawElements (*::vx::egl::Epoxy().epoxy_glMultiDrawElements)
#undef glPixelStorei
#define glPixelStorei (*::vx::egl::Epoxy().epoxy_glPixelStorei)
#undef glPointSize
#define glPointSize (*::vx::egl::Epoxy().epoxy_glPointSize)
#undef glPolygonMode
#define glPolygonMode (*::vx::egl::Epoxy().epoxy_glPolygonMode)
#undef glPolygonOffset
#define glPolygonOffset (*::vx::egl::Epoxy().epoxy_glPolygonOffset)
#undef glReadBuffer
#define glReadBuffer (*::vx::egl::Epoxy().epoxy_glReadBuffer)
#undef glReadPixels
// Before loading the destination stays as it was, so memory that was not initialized is still so
// after the call. glGetTexImage and glGetBufferSubData leave their destinations alone in the same
// way.
#define glReadPixels (*::vx::egl::Epoxy().epoxy_glReadPixels)
#undef glRenderbufferStorageMultisample
#define glRenderbufferStorageMultisample (*::vx::egl::Epoxy().epoxy_glRenderbufferStorageMultisample)
#undef glScissor
#define glScissor (*::vx::egl::Epoxy().epoxy_glScissor)
#undef glShaderSource
#define glShaderSource (*::vx::egl::Epoxy().epoxy_glShaderSource)
#undef glStencilFunc
#define glStencilFunc (*::vx::egl::Epoxy().epoxy_glStencilFunc)
#undef glStencilMask
#define glStencilMask (*::vx::egl::Epoxy().epoxy_glStencilMask)
#undef glStencilOp
#define glStencilOp (*::vx::egl::Epoxy().epoxy_glStencilOp)
#undef glTexImage2D
#define glTexImage2D (*::vx::egl::Epoxy().epoxy_glTexImage2D)
#undef glTexImage3D
#define glTexImage3D (*::vx::egl::Epoxy().epoxy_glTexImage3D)
#undef glTexParameterf
#define glTexParameterf (*::vx::egl::Epoxy().epoxy_glTexParameterf)
#undef glTexParameteri
#define glTexParameteri (*::vx::egl::Epoxy().epoxy_glTexParameteri)
#undef glTexStorage2D
// Core from GL 4.2, or with GL_ARB_texture_storage, and so in need of a check first. Size and
// format are fixed afterwards, so new pixels go in through glTexSubImage2D.
#define glTexStorage2D (*::vx::egl::Epoxy().epoxy_glTexStorage2D)
#undef glTexStorage3D
#define glTexStorage3D (*::vx::egl::Epoxy().epoxy_glTexStorage3D)
#undef glTexSubImage2D
#define glTexSubImage2D (*::vx::egl::Epoxy().epoxy_glTexSubImage2D)
#undef glTexSubImage3D
#define glTexSubImage3D (*::vx::egl::Epoxy().epoxy_glTexSubImage3D)
#undef glUniform1f
#define glUniform1f (*::vx::egl::Epoxy().epoxy_glUniform1f)
#undef glUniform1fv
#define glUniform1fv (*::vx::egl::Epoxy().epoxy_glUniform1fv)
#undef glUniform1i
#define glUniform1i (*::vx::egl::Epoxy().epoxy_glUniform1i)
#undef glUniform1iv
#define glUniform1iv (*::vx::egl::Epoxy().epoxy_glUniform1iv)
#undef glUniform1ui
#define glUniform1ui (*::vx::egl::Epoxy().epoxy_glUniform1ui)
#undef glUniform1uiv
#define glUniform1uiv (*::vx::egl::Epoxy().epoxy_glUniform1uiv)
#undef glUniform2f
#define glUniform2f (*::vx::egl::Epoxy().epoxy_glUniform2f)
#undef glUniform2fv
#define glUniform2fv (*::vx::egl::Epoxy().epoxy_glUniform2fv)
#undef glUniform2i
#define glUniform2i (*::vx::egl::Epoxy().epoxy_glUniform2i)
#undef glUniform2iv
#define glUniform2iv (*::vx::egl::Epoxy().epoxy_glUniform2iv)
#undef glUniform2uiv
#define glUniform2uiv (*::vx::egl::Epoxy().epoxy_glUniform2uiv)
#undef glUniform3f
#define glUniform3f (*::vx::egl::Epoxy().epoxy_glUniform3f)
#undef glUniform3fv
#define glUniform3fv (*::vx::egl::Epoxy().epoxy_glUniform3fv)
#undef glUniform3iv
#define glUniform3iv (*::vx::egl::Epoxy().epoxy_glUniform3iv)
#undef glUniform3uiv
#define glUniform3uiv (*::vx::egl::Epoxy().epoxy_glUniform3uiv)
#undef glUniform4f
#define glUniform4f (*::vx::egl::Epoxy().epoxy_glUniform4f)
#undef glUniform4fv
#define glUniform4fv (*::vx::egl::Epoxy().epoxy_glUniform4fv)
#undef glUniform4i
#define glUniform4i (*::vx::egl::Epoxy().epoxy_glUniform4i)
#undef glUniform4iv
#define glUniform4iv (*::vx::egl::Epoxy().epoxy_glUniform4iv)
#undef glUniform4uiv
#define glUniform4uiv (*::vx::egl::Epoxy().epoxy_glUniform4uiv)
#undef glUniformBlockBinding
#define glUniformBlockBinding (*::vx::egl::Epoxy().epoxy_glUniformBlockBinding)
#undef glUniformMatrix2fv
#define glUniformMatrix2fv (*::vx::egl::Epoxy().epoxy_glUniformMatrix2fv)
#undef glUniformMatrix3fv
#define glUniformMatrix3fv (*::vx::egl::Epoxy().epoxy_glUniformMatrix3fv)
#undef glUniformMatrix4fv
#define glUniformMatrix4fv (*::vx::egl::Epoxy().epoxy_glUniformMatrix4fv)
#undef glUnmapBuffer
// Answers GL_FALSE before loading. Real GL uses the same answer to say that the contents were lost
// while mapped, so a caller that retries on it must not do so without a limit.
#define glUnmapBuffer (*::vx::egl::Epoxy().epoxy_glUnmapBuffer)
#undef glUseProgram
#define glUseProgram (*::vx::egl::Epoxy().epoxy_glUseProgram)
#undef glVertexAttribDivisor
#define glVertexAttribDivisor (*::vx::egl::Epoxy().epoxy_glVertexAttribDivisor)
#undef glVertexAttribIPointer
#define glVertexAttribIPointer (*::vx::egl::Epoxy().epoxy_glVertexAttribIPointer)
#undef glVertexAttribPointer
#define glVertexAttribPointer (*::vx::egl::Epoxy().epoxy_glVertexAttribPointer)
#undef glViewport
#define glViewport (*::vx::egl::Epoxy().epoxy_glViewport)
#undef glWaitSync
// From here on, in each file that includes this header, the names above are macros without
// parameters. Any token spelled like one is rewritten, with or without a call after it: taking
// &glWaitSync yields the address of epoxy's variable, not of a function, and a class member named
// glWaitSync would not compile.
#define glWaitSync (*::vx::egl::Epoxy().epoxy_glWaitSync)
