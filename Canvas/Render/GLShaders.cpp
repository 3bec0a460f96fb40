// GLSL 1.20 shaders and programs over the loaded entry points.
#include "Canvas/Render/GLShaders.h"

#include <QCoreApplication>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <vector>

#include "Canvas/Render/GLEntryPoints.h"

namespace {

// Compiles GLSL shaders, links them into programs and sets their uniforms through the pointers of
// qsgl::gl(). A build() compiles the vertex shader, then the fragment shader, then links, stopping
// at the first non-zero error. g_current records the program last made current, so that use() can
// skip repeats and release() can unbind before deleting. The uniform setters write to whichever
// program is current, so use() has to come before them.
constexpr unsigned kVertexShader = 35633;    // GL_VERTEX_SHADER
constexpr unsigned kFragmentShader = 35632;  // GL_FRAGMENT_SHADER
constexpr unsigned kCompileStatus = 0x8B81;
constexpr unsigned kLinkStatus = 0x8B82;
constexpr unsigned kInfoLogLength = 0x8B84;

// Not owned. It mirrors the binding made through use() and useNone(); a program bound by a direct
// GL call would leave it stale, and use() could then skip a bind that is needed.
GLShaderProgram* g_current = nullptr;
// A function-local static is built on first use, so the folder can be set even during static
// initialisation elsewhere.
std::string& folderSetting() {
    static std::string folder;
    return folder;
}

void printLog(const std::vector<char>& log) {
    std::printf("%s\n", log.data());
    std::fflush(stdout);
}

const char* const kCheckerVertex = R"(attribute vec2 inPos;
varying vec2 pos;
void main() {
    gl_Position = gl_ModelViewProjectionMatrix * vec4(inPos, 0.0, 1.0);
    pos = inPos;
}
)";

// gl_FragCoord is in window pixels, so the pattern stays fixed to the window while the canvas
// moves under it. The pixel centred at (4.5, 4.5) is grey and the one at (12.5, 4.5) is white.
const char* const kCheckerFragment = R"(varying vec2 pos;
void main() {
    float x = mod(gl_FragCoord.x, 16.0);
    float y = mod(gl_FragCoord.y, 16.0);
    if ((x < 8.0 && y < 8.0) || (x > 8.0 && y > 8.0)) {
        gl_FragColor = vec4(0.76, 0.76, 0.76, 1.0);
    } else {
        gl_FragColor = vec4(1.0, 1.0, 1.0, 1.0);
    }
}
)";

const char* const kStippleVertex = R"(attribute vec2 inPos;
attribute float inDist;
varying float dist;
void main() {
    gl_Position = gl_ModelViewProjectionMatrix * vec4(inPos, 0.0, 1.0);
    dist = inDist;
}
)";

// start has to lie in 0 up to 10, as only the end is wrapped. With start 7 the end is 2, so the
// lit part is 7 to 10 and 0 to 2, which the second branch tests.
const char* const kStippleFragment = R"(uniform float start;
varying float dist;
void main() {
    float value = mod(dist, 10.0);
    float end = mod(start + 5.0, 10.0);
    bool on = start <= end ? (value >= start && value < end) : (value >= start || value < end);
    gl_FragColor = on ? vec4(1.0, 1.0, 1.0, 1.0) : vec4(0.0, 0.0, 0.0, 1.0);
}
)";

}  // namespace

GLShader::~GLShader() {
    if (m_name != 0 && qsgl::gl().deleteShader != nullptr) {
        qsgl::gl().deleteShader(m_name);
    }
}

// A null source or unloaded entry points answer -1 and leave any earlier shader in place;
// otherwise the earlier one is deleted first.
int32_t GLShader::compileSource(uint32_t type, const char* source) {
    const qsgl::EntryPoints& gl = qsgl::gl();
    if (source == nullptr || gl.createShader == nullptr) {
        return -1;
    }
    if (m_name != 0) {
        gl.deleteShader(m_name);
        m_name = 0;
    }
    m_name = gl.createShader(type);
    const char* strings[3] = {"#version 120\n", "\n", source};
    gl.shaderSource(m_name, 3, strings, nullptr);
    gl.compileShader(m_name);
    int status = 0, length = 0;
    gl.getShaderiv(m_name, kCompileStatus, &status);
    gl.getShaderiv(m_name, kInfoLogLength, &length);
    // The reported length counts the terminator, so 1 or less means an empty log.
    if (length > 1) {
        std::vector<char> log(size_t(length) + 1, '\0');
        gl.getShaderInfoLog(m_name, length, nullptr, log.data());
        printLog(log);
    }
    return qsgl::recordGLError();
}

int32_t GLShader::compileFile(uint32_t type, const char* path) {
    if (path == nullptr) {
        return -1;
    }
    std::ifstream in(path);
    if (!in) {
        return -1;
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) {
        return -1;
    }
    const std::string contents = text.str();
    return compileSource(type, contents.c_str());
}

int32_t GLVertexShader::compileSource(const char* source) {
    return GLShader::compileSource(kVertexShader, source);
}

int32_t GLVertexShader::compileFile(const char* path) {
    return GLShader::compileFile(kVertexShader, path);
}

int32_t GLFragmentShader::compileSource(const char* source) {
    return GLShader::compileSource(kFragmentShader, source);
}

int32_t GLFragmentShader::compileFile(const char* path) {
    return GLShader::compileFile(kFragmentShader, path);
}

// The shader members of a derived program are destroyed before this runs. GL only marks an
// attached shader for deletion, so the names stored here are still valid to detach, and detaching
// lets GL free them.
GLShaderProgram::~GLShaderProgram() {
    release();
}

void GLShaderProgram::release() {
    const qsgl::EntryPoints& gl = qsgl::gl();
    if (m_program == 0 || gl.deleteProgram == nullptr) {
        return;
    }
    // GL keeps a deleted program alive while it is current, so it is unbound first, which also
    // stops g_current from dangling.
    if (g_current == this) {
        useNone();
    }
    if (m_vertexShader != 0) {
        gl.detachShader(m_program, m_vertexShader);
    }
    if (m_fragmentShader != 0) {
        gl.detachShader(m_program, m_fragmentShader);
    }
    gl.deleteProgram(m_program);
    m_program = m_vertexShader = m_fragmentShader = 0;
}

int32_t GLShaderProgram::link(GLShader& vertex, GLShader& fragment) {
    const qsgl::EntryPoints& gl = qsgl::gl();
    if (gl.createProgram == nullptr) {
        return -1;
    }
    release();
    m_program = gl.createProgram();
    // The names are copied so that release() can detach them later without the GLShader objects.
    m_vertexShader = vertex.name();
    m_fragmentShader = fragment.name();
    gl.attachShader(m_program, m_vertexShader);
    gl.attachShader(m_program, m_fragmentShader);
    gl.linkProgram(m_program);
    int status = 0, length = 0;
    gl.getProgramiv(m_program, kLinkStatus, &status);
    gl.getProgramiv(m_program, kInfoLogLength, &length);
    if (length > 1) {
        std::vector<char> log(size_t(length) + 1, '\0');
        gl.getProgramInfoLog(m_program, length, nullptr, log.data());
        printLog(log);
    }
    return qsgl::recordGLError();
}

// A null program is ignored and does not unbind; useNone() does that.
void GLShaderProgram::use(GLShaderProgram* program) {
    if (program == nullptr || program == g_current || program->m_program == 0 || qsgl::gl().useProgram == nullptr) {
        return;
    }
    g_current = program;
    qsgl::gl().useProgram(program->m_program);
}

void GLShaderProgram::useNone() {
    g_current = nullptr;
    if (qsgl::gl().useProgram != nullptr) {
        qsgl::gl().useProgram(0);
    }
}

GLShaderProgram* GLShaderProgram::current() {
    return g_current;
}

int32_t GLCheckerShaderProgram::build() {
    int32_t error = vertexShader.compileSource(kCheckerVertex);
    if (error == 0) {
        error = fragmentShader.compileSource(kCheckerFragment);
    }
    // linkProgram() reaches the base link() directly, since the override in this class does
    // nothing and answers 0.
    return error != 0 ? error : linkProgram(vertexShader, fragmentShader);
}

int32_t GLLineStippleShaderProgram::build() {
    int32_t error = vertexShader.compileSource(kStippleVertex);
    if (error == 0) {
        error = fragmentShader.compileSource(kStippleFragment);
    }
    if (error == 0) {
        error = linkProgram(vertexShader, fragmentShader);
    }
    // Locations belong to one linked program, so they are looked up again after each link.
    if (m_program != 0 && qsgl::gl().getUniformLocation != nullptr) {
        startLocation = qsgl::gl().getUniformLocation(m_program, "start");
    }
    return error;
}

void GLLineStippleShaderProgram::setStart(float start) {
    if (startLocation != -1) {
        qsgl::gl().uniform1f(startLocation, start);
    }
}

int32_t GLStampShaderProgram::build(const char* fragmentFile) {
    const std::string folder = shaderFolder();
    int32_t error = vertexShader.compileFile((folder + "/dummy.vert").c_str());
    if (error == 0) {
        // A null fragment file gives -1, but only after the vertex file has compiled.
        error = fragmentFile != nullptr ? fragmentShader.compileFile((folder + "/" + fragmentFile).c_str()) : -1;
    }
    if (error != 0) {
        return error;
    }
    error = linkProgram(vertexShader, fragmentShader);
    if (m_program != 0 && qsgl::gl().getUniformLocation != nullptr) {
        // A uniform that the linked program does not use gets location -1, and its setter then
        // does nothing.
        const auto at = [&](const char* name) { return qsgl::gl().getUniformLocation(m_program, name); };
        radiusLocation = at("radius");
        opacityLocation = at("opacity");
        translationLocation = at("translation");
        rotationLocation = at("rotation");
        scaleLocation = at("scale");
        textureLocation = at("texture");
        textureBoundLocation = at("textureBound");
    }
    return error;
}

void GLStampShaderProgram::setRadius(float radius) {
    if (radiusLocation != -1) {
        qsgl::gl().uniform1f(radiusLocation, radius);
    }
}

void GLStampShaderProgram::setOpacity(float opacity) {
    if (opacityLocation != -1) {
        qsgl::gl().uniform1f(opacityLocation, opacity);
    }
}

void GLStampShaderProgram::setRotation(float rotation) {
    if (rotationLocation != -1) {
        qsgl::gl().uniform1f(rotationLocation, rotation);
    }
}

void GLStampShaderProgram::setTranslation(float x, float y) {
    if (translationLocation != -1) {
        qsgl::gl().uniform2f(translationLocation, x, y);
    }
}

void GLStampShaderProgram::setScale(float x, float y) {
    if (scaleLocation != -1) {
        qsgl::gl().uniform2f(scaleLocation, x, y);
    }
}

// unit is the index of a texture unit, 0 for GL_TEXTURE0, and not a texture name.
void GLStampShaderProgram::setTexture(int32_t unit, float boundX, float boundY) {
    if (textureLocation != -1 && textureBoundLocation != -1) {
        qsgl::gl().uniform1i(textureLocation, unit);
        qsgl::gl().uniform2f(textureBoundLocation, boundX, boundY);
    }
}

void setShaderFolder(const std::string& folder) {
    folderSetting() = folder;
}

std::string shaderFolder() {
    // An empty setting selects the default, so setting an empty folder restores it. The default
    // needs a living QCoreApplication.
    if (!folderSetting().empty()) {
        return folderSetting();
    }
    return QCoreApplication::applicationDirPath().toStdString() + "/Shaders";
}
