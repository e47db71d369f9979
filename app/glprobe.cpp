/*
 * Asks the display's OpenGL for its renderer in a forked child, which answers through a pipe with
 * one byte: '1' for a software rasteriser, '0' for anything else. startSoftwareGlProbe() and
 * softwareGlDetected() share one static Probe, so the start has to come first. The first query
 * waits for the byte, reaps the child and keeps the verdict for later queries. Outside Linux the
 * state keeps its defaults and the verdict is false.
 */
#include "app/glprobe.h"

#include <QByteArrayList>
#include <QElapsedTimer>

#if defined(Q_OS_LINUX)
#include <GL/glx.h>
#include <X11/Xlib.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>

namespace {

struct Probe
{
    bool started = false;
    bool answered = false;
    bool software = false;
#if defined(Q_OS_LINUX)
    // -1 means no child: before the start, after a failed pipe or fork, and again once the child
    // has been reaped.
    pid_t child = -1;
    int reader = -1;
#endif
};

Probe &probe()
{
    static Probe state;
    return state;
}

#if defined(Q_OS_LINUX)
// In the child: the renderer of a 1 × 1 pbuffer context on the display, as
// the xcb platform's GLX integration would make one. libGL is opened here
// only, never in the parent.
QByteArray askRenderer()
{
    void *gl = dlopen("libGL.so.1", RTLD_NOW | RTLD_LOCAL);
    if (!gl)
        return {};
    // decltype does not evaluate its operand, so these lines take only the types from the GL
    // headers and add no link dependency on libGL.
    const auto chooseConfig = reinterpret_cast<decltype(&glXChooseFBConfig)>(dlsym(gl, "glXChooseFBConfig"));
    const auto createPbuffer = reinterpret_cast<decltype(&glXCreatePbuffer)>(dlsym(gl, "glXCreatePbuffer"));
    const auto createContext = reinterpret_cast<decltype(&glXCreateNewContext)>(dlsym(gl, "glXCreateNewContext"));
    const auto makeCurrent = reinterpret_cast<decltype(&glXMakeContextCurrent)>(dlsym(gl, "glXMakeContextCurrent"));
    const auto getString = reinterpret_cast<decltype(&glGetString)>(dlsym(gl, "glGetString"));
    if (!chooseConfig || !createPbuffer || !createContext || !makeCurrent || !getString)
        return {};
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return {};
    const int configAttributes[] = {GLX_DRAWABLE_TYPE, GLX_PBUFFER_BIT, GLX_RENDER_TYPE, GLX_RGBA_BIT, None};
    int count = 0;
    GLXFBConfig *configs = chooseConfig(display, XDefaultScreen(display), configAttributes, &count);
    if (!configs || count < 1)
        return {};
    const int pbufferAttributes[] = {GLX_PBUFFER_WIDTH, 1, GLX_PBUFFER_HEIGHT, 1, None};
    const GLXPbuffer pbuffer = createPbuffer(display, configs[0], pbufferAttributes);
    const GLXContext context = createContext(display, configs[0], GLX_RGBA_TYPE, nullptr, True);
    if (!pbuffer || !context || !makeCurrent(display, pbuffer, pbuffer, context))
        return {};
    const auto *renderer = reinterpret_cast<const char *>(getString(GL_RENDERER));
    return renderer ? QByteArray(renderer) : QByteArray();
}
#endif

} // namespace

bool isSoftwareRasteriser(const QByteArray &renderer)
{
    // Mesa's llvmpipe and softpipe, and its older classic rasteriser.
    const QByteArray name = renderer.toLower();
    // Matches anywhere in the lowered text, so "Software Rasterizer" is found. An empty text from
    // a failed askRenderer() matches none and counts as not software.
    for (const char *software : {"llvmpipe", "softpipe", "software rasterizer"}) {
        if (name.contains(software))
            return true;
    }
    return false;
}

void startSoftwareGlProbe()
{
    Probe &state = probe();
    if (state.started)
        return;
    // Set before the pipe and the fork, so a failed start is not tried again.
    state.started = true;
#if defined(Q_OS_LINUX)
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0)
        return;
    const pid_t child = fork();
    if (child == 0) {
        close(ends[0]);
        const QByteArray renderer = askRenderer();
        const char answer = isSoftwareRasteriser(renderer) ? '1' : '0';
        const ssize_t written = write(ends[1], &answer, 1);
        // _exit skips the exit handlers and static destructors that the child copied from the
        // parent.
        _exit(written == 1 ? 0 : 1);
    }
    // With the parent's write end closed, a child that dies without answering gives end of file at
    // once instead of using up the timeout.
    close(ends[1]);
    if (child < 0) {
        close(ends[0]);
        return;
    }
    state.child = child;
    state.reader = ends[0];
#endif
}

bool softwareGlDetected(int timeoutMs)
{
    Probe &state = probe();
#if defined(Q_OS_LINUX)
    if (state.answered || state.child < 0)
        return state.software;
    state.answered = true;
    QElapsedTimer waited;
    waited.start();
    char answer = 0;
    for (;;) {
        pollfd readable{state.reader, POLLIN, 0};
        // Recomputed on each pass, so a signal does not restart the wait: interrupted after 200 of
        // 500 ms, it polls for 300 more. The floor of 0 matters because poll takes a negative
        // timeout as endless.
        const int left = int(std::max<qint64>(0, timeoutMs - waited.elapsed()));
        const int ready = poll(&readable, 1, left);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready == 1 && read(state.reader, &answer, 1) != 1)
            answer = 0;
        break;
    }
    close(state.reader);
    state.reader = -1;
    // A child that gave no byte may still be stuck in the driver; without the kill, waitpid could
    // block past the timeout.
    if (answer == 0)
        kill(state.child, SIGKILL);
    waitpid(state.child, nullptr, 0);
    state.child = -1;
    state.software = answer == '1';
#else
    Q_UNUSED(timeoutMs);
#endif
    return state.software;
}
