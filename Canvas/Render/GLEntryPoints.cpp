// The entry points of OpenGL 2.0 and later, looked up once through the context's address lookup.
#include "Canvas/Render/GLEntryPoints.h"

#include <GL/gl.h>

#include <QDebug>

#include <cstdio>
#include <cstring>
#include <string>

#include "native/GL.h"

namespace qsgl {

namespace {

// Fills one process-wide table of GL function pointers and hands it out through gl(). Loading
// first checks the context's major version, then resolves each name through the supplied lookup,
// and marks the table loaded at the end. Until that has happened, and again after an unload, the
// table holds its default entries. The lookup and the version queries are parameters, so the
// loader can run with substitutes for the real context.
constexpr GLenum kMajorVersion = 0x821B;  // GL_MAJOR_VERSION
constexpr GLenum kMinorVersion = 0x821C;  // GL_MINOR_VERSION

struct State {
    EntryPoints points;
    bool loaded = false;
    int32_t lastError = 0;
    // Counts attempts over the life of the process, including those that found nothing. Unloading
    // does not reset it.
    int32_t lookups = 0;
};

State& state() {
    static State s;
    return s;
}

void* contextLookup(const char* name) {
    return native::getGLProcAddress(name);
}

// The queried value, 0 when the query is not supported (the error it raises is read away).
int32_t queryInteger(GLenum what) {
    // glGetIntegerv leaves its target alone when it fails, so the starting value becomes the
    // answer.
    GLint value = 0;
    glGetIntegerv(what, &value);
    // A loop, because GL may hold more than one error flag and each call clears just one. Errors
    // raised before the query are dropped too.
    while (glGetError() != GL_NO_ERROR) {
    }
    return value;
}

int32_t contextMajor() {
    return queryInteger(kMajorVersion);
}

int32_t contextMinor() {
    return queryInteger(kMinorVersion);
}

template <class F>
void lookUp(ProcLookup lookup, F& slot, const char* name) {
    ++state().lookups;
    // The slot's own type decides the cast, so the table's declarations must match the real
    // signatures. A null result is stored as it is.
    slot = reinterpret_cast<F>(lookup(name));
}

}  // namespace

const EntryPoints& gl() {
    return state().points;
}

bool entryPointsLoaded() {
    return state().loaded;
}

int32_t lastGLError() {
    return state().lastError;
}

int32_t recordGLError() {
    // glGetError clears the flag it returns, so the value is kept for lastGLError to repeat.
    state().lastError = int32_t(glGetError());
    return state().lastError;
}

int32_t loadGLEntryPoints() {
    return loadGLEntryPoints(contextLookup, contextMajor, contextMinor);
}

int32_t loadGLEntryPoints(ProcLookup lookup, int32_t (*majorVersion)(), int32_t (*minorVersion)()) {
    State& s = state();
    // A repeated call returns 0 without any look-up, even if it brings a different lookup
    // function. Only an unload makes it start again.
    if (s.loaded) {
        return 0;
    }
    // A null query counts as version 0, so the load then ends with -1.
    const int32_t major = majorVersion != nullptr ? majorVersion() : 0;
    const int32_t minor = minorVersion != nullptr ? minorVersion() : 0;
    (void)minor;
    // Returns before any slot is written and leaves loaded false, so a later call can try again.
    if (major < 2) {
        recordGLError();
        return -1;
    }
    // glGetString can return null, which printf must not receive for %s.
    const GLubyte* version = glGetString(GL_VERSION);
    std::printf("%s\n", version != nullptr ? reinterpret_cast<const char*>(version) : "");
    EntryPoints& p = s.points;
    lookUp(lookup, p.createProgram, "glCreateProgram");
    lookUp(lookup, p.deleteProgram, "glDeleteProgram");
    lookUp(lookup, p.linkProgram, "glLinkProgram");
    lookUp(lookup, p.useProgram, "glUseProgram");
    lookUp(lookup, p.createShader, "glCreateShader");
    lookUp(lookup, p.deleteShader, "glDeleteShader");
    lookUp(lookup, p.shaderSource, "glShaderSource");
    lookUp(lookup, p.compileShader, "glCompileShader");
    lookUp(lookup, p.attachShader, "glAttachShader");
    lookUp(lookup, p.detachShader, "glDetachShader");
    lookUp(lookup, p.getShaderiv, "glGetShaderiv");
    lookUp(lookup, p.getShaderInfoLog, "glGetShaderInfoLog");
    lookUp(lookup, p.getProgramiv, "glGetProgramiv");
    lookUp(lookup, p.getProgramInfoLog, "glGetProgramInfoLog");
    lookUp(lookup, p.getUniformLocation, "glGetUniformLocation");
    lookUp(lookup, p.uniform1f, "glUniform1f");
    lookUp(lookup, p.uniform2f, "glUniform2f");
    lookUp(lookup, p.uniform3f, "glUniform3f");
    lookUp(lookup, p.uniform4f, "glUniform4f");
    lookUp(lookup, p.uniform1i, "glUniform1i");
    lookUp(lookup, p.uniform2i, "glUniform2i");
    lookUp(lookup, p.uniform3i, "glUniform3i");
    lookUp(lookup, p.uniform4i, "glUniform4i");
    lookUp(lookup, p.uniform1fv, "glUniform1fv");
    lookUp(lookup, p.uniform2fv, "glUniform2fv");
    lookUp(lookup, p.uniform3fv, "glUniform3fv");
    lookUp(lookup, p.uniform4fv, "glUniform4fv");
    lookUp(lookup, p.uniform1iv, "glUniform1iv");
    lookUp(lookup, p.uniform2iv, "glUniform2iv");
    lookUp(lookup, p.uniform3iv, "glUniform3iv");
    lookUp(lookup, p.uniform4iv, "glUniform4iv");
    lookUp(lookup, p.uniformMatrix4fv, "glUniformMatrix4fv");
    // Framebuffer objects became core in OpenGL 3.0. Major version 2 therefore looks up
    // glGenFramebuffersEXT and version 3 glGenFramebuffers, both into the same slot, so callers
    // need not know which one they got.
    const bool ext = major < 3;
    lookUp(lookup, p.genFramebuffers, ext ? "glGenFramebuffersEXT" : "glGenFramebuffers");
    lookUp(lookup, p.deleteFramebuffers, ext ? "glDeleteFramebuffersEXT" : "glDeleteFramebuffers");
    lookUp(lookup, p.bindFramebuffer, ext ? "glBindFramebufferEXT" : "glBindFramebuffer");
    lookUp(lookup, p.framebufferTexture2D, ext ? "glFramebufferTexture2DEXT" : "glFramebufferTexture2D");
    lookUp(lookup, p.genBuffers, "glGenBuffers");
    lookUp(lookup, p.deleteBuffers, "glDeleteBuffers");
    lookUp(lookup, p.bindBuffer, "glBindBuffer");
    lookUp(lookup, p.bufferData, "glBufferData");
    lookUp(lookup, p.bufferSubData, "glBufferSubData");
    lookUp(lookup, p.mapBuffer, "glMapBuffer");
    lookUp(lookup, p.unmapBuffer, "glUnmapBuffer");
    lookUp(lookup, p.vertexAttribPointer, "glVertexAttribPointer");
    lookUp(lookup, p.enableVertexAttribArray, "glEnableVertexAttribArray");
    lookUp(lookup, p.disableVertexAttribArray, "glDisableVertexAttribArray");
    lookUp(lookup, p.bindAttribLocation, "glBindAttribLocation");

    // Both stay null without the swap-control extension, so a caller must test them before use.
    p.swapIntervalEXT = nullptr;
    p.getSwapIntervalEXT = nullptr;
    const std::string extensions = native::glWindowSystemExtensions();
    if (!extensions.empty()) {
        qDebug().noquote() << "WGLExtensionString=" + QString::fromStdString(extensions);
    }
    if (hasWGLExtension("WGL_EXT_swap_control")) {
        qDebug() << "WGL_EXT_swap_control is supported";
        // The slots carry the WGL-style names but receive the GLX functions.
        lookUp(lookup, p.swapIntervalEXT, "glXSwapIntervalMESA");
        lookUp(lookup, p.getSwapIntervalEXT, "glXGetSwapIntervalMESA");
    }
    // Set even if single look-ups gave null. The return value is the pending GL error, so a
    // non-zero result other than -1 comes with a loaded table.
    s.loaded = true;
    return recordGLError();
}

void unloadGLEntryPoints() {
    // Copying a fresh table over the old one changes it in place, so references obtained from gl()
    // stay valid and see the reset entries.
    state().points = EntryPoints();
    state().loaded = false;
}

int32_t glLookupCount() {
    return state().lookups;
}

// The swap-control extension of the program's vocabulary is answered by the window system's own.
bool hasWGLExtension(const char* name) {
    if (name == nullptr) {
        return false;
    }
    if (std::strcmp(name, "WGL_EXT_swap_control") == 0) {
        return native::hasSwapControlExtension();
    }
    const std::string extensions = native::glWindowSystemExtensions();
    if (extensions.empty()) {
        return true;
    }
    // The added spaces make only whole names match, also at either end of the list: WGL_EXT_swap
    // is not found inside WGL_EXT_swap_control.
    return (" " + extensions + " ").find(" " + std::string(name) + " ") != std::string::npos;
}

}  // namespace qsgl
