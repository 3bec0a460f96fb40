#pragma once
// GLSL 1.20 shaders and programs over the loaded entry points. Shader and program objects own their GL
// names and delete them when destroyed (a context must be current). Compile and link failures only print
// the info log; callers check the returned GL error. The canvas draws its checkerboard and dashes with
// the fixed-function pipeline (kUseShaderPrograms is off); the programs exist beside it.

#include <cstdint>
#include <string>

inline constexpr bool kUseShaderPrograms = false;

class GLShader {
public:
    GLShader() = default;
    GLShader(const GLShader&) = delete;
    GLShader& operator=(const GLShader&) = delete;
    virtual ~GLShader();
    virtual int32_t compileSource(const char* source) = 0;
    virtual int32_t compileFile(const char* path) = 0;

    // The source compiled after "#version 120\n" and a newline; -1 for a null source.
    int32_t compileSource(uint32_t type, const char* source);
    // -1 for a file that cannot be read.
    int32_t compileFile(uint32_t type, const char* path);
    uint32_t name() const { return m_name; }

protected:
    uint32_t m_name = 0;
};

class GLVertexShader : public GLShader {
public:
    using GLShader::compileFile;
    using GLShader::compileSource;
    int32_t compileSource(const char* source) override;
    int32_t compileFile(const char* path) override;
};

class GLFragmentShader : public GLShader {
public:
    using GLShader::compileFile;
    using GLShader::compileSource;
    int32_t compileSource(const char* source) override;
    int32_t compileFile(const char* path) override;
};

class GLShaderProgram {
public:
    GLShaderProgram() = default;
    GLShaderProgram(const GLShaderProgram&) = delete;
    GLShaderProgram& operator=(const GLShaderProgram&) = delete;
    virtual ~GLShaderProgram();
    // Releases a previous program, then links the two shaders into a new one; the GL error.
    virtual int32_t link(GLShader& vertex, GLShader& fragment);

    // Makes the program current unless it already is or has no name.
    static void use(GLShaderProgram* program);
    static void useNone();
    static GLShaderProgram* current();
    uint32_t programName() const { return m_program; }
    uint32_t vertexShaderName() const { return m_vertexShader; }
    uint32_t fragmentShaderName() const { return m_fragmentShader; }

protected:
    int32_t linkProgram(GLShader& vertex, GLShader& fragment) { return GLShaderProgram::link(vertex, fragment); }
    void release();

    uint32_t m_program = 0;
    uint32_t m_vertexShader = 0;
    uint32_t m_fragmentShader = 0;
};

// Checkerboard of period 16 in window units: (0.76, 0.76, 0.76) where both coordinates mod 16 are below 8
// or both above 8, else white.
class GLCheckerShaderProgram : public GLShaderProgram {
public:
    int32_t link(GLShader&, GLShader&) override { return 0; }
    int32_t build();

    GLVertexShader vertexShader;
    GLFragmentShader fragmentShader;
};

// Dashes of 5 along the line's distance, white from "start" to start + 5 (mod 10), else black.
class GLLineStippleShaderProgram : public GLShaderProgram {
public:
    int32_t link(GLShader&, GLShader&) override { return 0; }
    int32_t build();
    void setStart(float start);

    GLVertexShader vertexShader;
    GLFragmentShader fragmentShader;
    int32_t startLocation = -1;
};

// The stamp program: "dummy.vert" and a fragment file of the caller's, both in the folder "Shaders"
// beside the executable.
class GLStampShaderProgram : public GLShaderProgram {
public:
    int32_t link(GLShader&, GLShader&) override { return 0; }
    int32_t build(const char* fragmentFile);
    void setRadius(float radius);
    void setOpacity(float opacity);
    void setRotation(float rotation);
    void setTranslation(float x, float y);
    void setScale(float x, float y);
    // Sets the sampler "texture" and "textureBound" together, only when both exist.
    void setTexture(int32_t unit, float boundX, float boundY);

    GLVertexShader vertexShader;
    GLFragmentShader fragmentShader;
    int32_t radiusLocation = -1;
    int32_t opacityLocation = -1;
    int32_t translationLocation = -1;
    int32_t rotationLocation = -1;
    int32_t scaleLocation = -1;
    int32_t textureLocation = -1;
    int32_t textureBoundLocation = -1;
};

// The folder the stamp program's files are read from: "Shaders" beside the executable unless set.
void setShaderFolder(const std::string& folder);
std::string shaderFolder();
