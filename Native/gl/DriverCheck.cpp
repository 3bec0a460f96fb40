// The software-rasteriser test: a desktop driver's GL_RENDERER string against the names of Mesa's and
// other software implementations.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QSurfaceFormat>

#include <cctype>
#include <cerrno>
#include <string>

#include "native/GL.h"

namespace native {

bool isSoftwareGLRenderer(const char* renderer) {
    if (renderer == nullptr) {
        return true;
    }
    std::string lower(renderer);
    for (char& c : lower) {
        c = char(std::tolower(static_cast<unsigned char>(c)));
    }
    for (const char* name : {"llvmpipe", "softpipe", "swrast", "software rasterizer", "gdi generic", "lavapipe"}) {
        if (lower.find(name) != std::string::npos) {
            return true;
        }
    }
    return false;
}

namespace {

// The probe process started at the program's start, until its answer is taken.
struct ProbeProcess {
    pid_t pid = -1;
    int answer = -1;
};

ProbeProcess& probeProcess() {
    static ProbeProcess process;
    return process;
}

// The longest wait for the probe process's answer; a driver that hangs counts as none.
constexpr int kProbeWaitMs = 20000;

std::string probeHere();

// The probe process's answer; empty when it failed, crashed or did not answer in time.
std::string takeProbeAnswer(ProbeProcess& process) {
    std::string text;
    bool complete = false;
    for (;;) {
        pollfd ready{process.answer, POLLIN, 0};
        const int polled = ::poll(&ready, 1, kProbeWaitMs);
        if (polled < 0 && errno == EINTR) {
            continue;
        }
        if (polled <= 0) {
            break;
        }
        char chunk[256];
        const ssize_t got = ::read(process.answer, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            complete = got == 0;
            break;
        }
        text.append(chunk, size_t(got));
    }
    ::close(process.answer);
    if (!complete) {
        ::kill(process.pid, SIGKILL);
    }
    int status = 0;
    while (::waitpid(process.pid, &status, 0) < 0 && errno == EINTR) {
    }
    process = ProbeProcess();
    // The answer ends with a newline once the renderer string is whole.
    if (!complete || !WIFEXITED(status) || WEXITSTATUS(status) != 0 || text.empty() || text.back() != '\n') {
        return {};
    }
    text.pop_back();
    return text;
}

}  // namespace

void startGLRendererProbe(int argc, char** argv) {
    ProbeProcess& process = probeProcess();
    if (process.pid > 0) {
        return;
    }
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        return;
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(ends[0]);
        // Never torn down: the process ends as soon as it has answered, without the exit handlers of
        // the program it was forked from.
        int count = argc;
        new QGuiApplication(count, argv);
        const std::string answer = probeHere() + "\n";
        size_t at = 0;
        while (at < answer.size()) {
            const ssize_t put = ::write(ends[1], answer.data() + at, answer.size() - at);
            if (put < 0 && errno == EINTR) {
                continue;
            }
            if (put <= 0) {
                break;
            }
            at += size_t(put);
        }
        ::_exit(at == answer.size() ? 0 : 1);
    }
    ::close(ends[1]);
    if (pid < 0) {
        ::close(ends[0]);
        return;
    }
    process.pid = pid;
    process.answer = ends[0];
}

void abandonGLRendererProbe() {
    ProbeProcess& process = probeProcess();
    if (process.pid <= 0) {
        return;
    }
    ::close(process.answer);
    ::kill(process.pid, SIGKILL);
    while (::waitpid(process.pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    process = ProbeProcess();
}

std::string probeGLRenderer() {
    ProbeProcess& process = probeProcess();
    if (process.pid > 0) {
        return takeProbeAnswer(process);
    }
    return probeHere();
}

namespace {

std::string probeHere() {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) {
        return {};
    }
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    QOpenGLContext context;
    context.setFormat(format);
    if (!context.create() || context.isOpenGLES()) {
        return {};
    }
    QOffscreenSurface surface;
    surface.setFormat(context.format());
    surface.create();
    QOpenGLContext* previous = QOpenGLContext::currentContext();
    QSurface* previousSurface = previous != nullptr ? previous->surface() : nullptr;
    if (!context.makeCurrent(&surface)) {
        return {};
    }
    using GetString = const unsigned char* (*)(unsigned int);
    auto getString = reinterpret_cast<GetString>(context.getProcAddress("glGetString"));
    constexpr unsigned int kRenderer = 0x1F01;  // GL_RENDERER
    const unsigned char* text = getString != nullptr ? getString(kRenderer) : nullptr;
    std::string renderer = text != nullptr ? std::string(reinterpret_cast<const char*>(text)) : std::string();
    context.doneCurrent();
    if (previous != nullptr && previousSurface != nullptr) {
        previous->makeCurrent(previousSurface);
    }
    return renderer;
}

}  // namespace

}  // namespace native
