#pragma once
// The OpenGL 2.0 and later entry points, fetched at run time once a context exists and kept in
// process-wide pointers, and the swap-interval extension of the window system.

#include <cstdint>

namespace qsgl {

using GLenum = unsigned int;
using GLuint = unsigned int;
using GLint = int;
using GLsizei = int;
using GLfloat = float;
using GLchar = char;
using GLboolean = unsigned char;
using GLsizeiptr = std::intptr_t;
using GLintptr = std::intptr_t;

struct EntryPoints {
    GLuint (*createProgram)() = nullptr;
    void (*deleteProgram)(GLuint) = nullptr;
    void (*linkProgram)(GLuint) = nullptr;
    void (*useProgram)(GLuint) = nullptr;
    GLuint (*createShader)(GLenum) = nullptr;
    void (*deleteShader)(GLuint) = nullptr;
    void (*shaderSource)(GLuint, GLsizei, const GLchar* const*, const GLint*) = nullptr;
    void (*compileShader)(GLuint) = nullptr;
    void (*attachShader)(GLuint, GLuint) = nullptr;
    void (*detachShader)(GLuint, GLuint) = nullptr;
    void (*getShaderiv)(GLuint, GLenum, GLint*) = nullptr;
    void (*getShaderInfoLog)(GLuint, GLsizei, GLsizei*, GLchar*) = nullptr;
    void (*getProgramiv)(GLuint, GLenum, GLint*) = nullptr;
    void (*getProgramInfoLog)(GLuint, GLsizei, GLsizei*, GLchar*) = nullptr;
    GLint (*getUniformLocation)(GLuint, const GLchar*) = nullptr;
    void (*uniform1f)(GLint, GLfloat) = nullptr;
    void (*uniform2f)(GLint, GLfloat, GLfloat) = nullptr;
    void (*uniform3f)(GLint, GLfloat, GLfloat, GLfloat) = nullptr;
    void (*uniform4f)(GLint, GLfloat, GLfloat, GLfloat, GLfloat) = nullptr;
    void (*uniform1i)(GLint, GLint) = nullptr;
    void (*uniform2i)(GLint, GLint, GLint) = nullptr;
    void (*uniform3i)(GLint, GLint, GLint, GLint) = nullptr;
    void (*uniform4i)(GLint, GLint, GLint, GLint, GLint) = nullptr;
    void (*uniform1fv)(GLint, GLsizei, const GLfloat*) = nullptr;
    void (*uniform2fv)(GLint, GLsizei, const GLfloat*) = nullptr;
    void (*uniform3fv)(GLint, GLsizei, const GLfloat*) = nullptr;
    void (*uniform4fv)(GLint, GLsizei, const GLfloat*) = nullptr;
    void (*uniform1iv)(GLint, GLsizei, const GLint*) = nullptr;
    void (*uniform2iv)(GLint, GLsizei, const GLint*) = nullptr;
    void (*uniform3iv)(GLint, GLsizei, const GLint*) = nullptr;
    void (*uniform4iv)(GLint, GLsizei, const GLint*) = nullptr;
    void (*uniformMatrix4fv)(GLint, GLsizei, GLboolean, const GLfloat*) = nullptr;
    void (*genFramebuffers)(GLsizei, GLuint*) = nullptr;
    void (*deleteFramebuffers)(GLsizei, const GLuint*) = nullptr;
    void (*bindFramebuffer)(GLenum, GLuint) = nullptr;
    void (*framebufferTexture2D)(GLenum, GLenum, GLenum, GLuint, GLint) = nullptr;
    void (*genBuffers)(GLsizei, GLuint*) = nullptr;
    void (*deleteBuffers)(GLsizei, const GLuint*) = nullptr;
    void (*bindBuffer)(GLenum, GLuint) = nullptr;
    void (*bufferData)(GLenum, GLsizeiptr, const void*, GLenum) = nullptr;
    void (*bufferSubData)(GLenum, GLintptr, GLsizeiptr, const void*) = nullptr;
    void* (*mapBuffer)(GLenum, GLenum) = nullptr;
    GLboolean (*unmapBuffer)(GLenum) = nullptr;
    void (*vertexAttribPointer)(GLuint, GLint, GLenum, GLboolean, GLsizei, const void*) = nullptr;
    void (*enableVertexAttribArray)(GLuint) = nullptr;
    void (*disableVertexAttribArray)(GLuint) = nullptr;
    void (*bindAttribLocation)(GLuint, GLuint, const GLchar*) = nullptr;
    // The swap-interval pair (null without the extension).
    int (*swapIntervalEXT)(int) = nullptr;
    int (*getSwapIntervalEXT)() = nullptr;
};

// The loaded pointers (all null before a successful load).
const EntryPoints& gl();
bool entryPointsLoaded();
// The last GL error read by recordGLError.
int32_t lastGLError();
// Reads glGetError into the last error and answers it.
int32_t recordGLError();

// 0 or the GL error after loading; -1 when the context's major version is below 2 (nothing loaded).
// After a successful load, 0 at once.
int32_t loadGLEntryPoints();
// The same over a lookup and version query of the caller's (tests).
using ProcLookup = void* (*)(const char* name);
int32_t loadGLEntryPoints(ProcLookup lookup, int32_t (*majorVersion)(), int32_t (*minorVersion)());
// Forgets the loaded pointers (tests; a new context).
void unloadGLEntryPoints();
// The number of look-ups made by loads so far.
int32_t glLookupCount();

// Whether the window system's extension string names the extension; with no way to read that string,
// true.
bool hasWGLExtension(const char* name);

}  // namespace qsgl
