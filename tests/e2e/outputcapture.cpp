#include "outputcapture.h"

#include <cstdio>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

// How long a pipe may stay silent, once the descriptors are given back,
// before a copy held elsewhere is assumed to keep it open.
constexpr int kDrainTimeoutMs = 10000;

void writeAll(int fd, const char *data, ssize_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size_t(size));
        if (written <= 0)
            return;
        data += written;
        size -= written;
    }
}

} // namespace

OutputCapture::~OutputCapture()
{
    stop();
}

bool OutputCapture::start()
{
    std::fflush(stdout);
    std::fflush(stderr);
    for (int i = 0; i < 2; ++i) {
        const int target = i + 1;
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0)
            return false;
        m_saved[i] = ::fcntl(target, F_DUPFD_CLOEXEC, 3);
        if (m_saved[i] < 0 || ::dup2(ends[1], target) < 0)
            return false;
        ::close(ends[1]);
        m_pipes[i] = ends[0];
    }
    if (::pipe2(m_wake, O_CLOEXEC) != 0)
        return false;
    m_reader = std::thread([this] { pump(); });
    return true;
}

OutputCapture::Captured OutputCapture::stop()
{
    if (m_reader.joinable()) {
        std::fflush(stdout);
        std::fflush(stderr);
        // The descriptors go back; the pipes end once no copy of them is left.
        for (int i = 0; i < 2; ++i)
            ::dup2(m_saved[i], i + 1);
        writeAll(m_wake[1], "x", 1);
        m_reader.join();
        for (int i = 0; i < 2; ++i) {
            ::close(m_saved[i]);
            ::close(m_pipes[i]);
            ::close(m_wake[i]);
            m_saved[i] = m_pipes[i] = m_wake[i] = -1;
        }
    }
    return {m_copies[0], m_copies[1], m_complete};
}

void OutputCapture::pump()
{
    bool open[2] = {true, true};
    bool stopping = false;
    char buffer[65536];
    while (open[0] || open[1]) {
        pollfd fds[3] = {{m_pipes[0], short(open[0] ? POLLIN : 0), 0},
                         {m_pipes[1], short(open[1] ? POLLIN : 0), 0},
                         {m_wake[0], short(stopping ? 0 : POLLIN), 0}};
        // Once stop() has given the descriptors back, a pipe that stays
        // silent is held open by a copy elsewhere.
        const int ready = ::poll(fds, 3, stopping ? kDrainTimeoutMs : -1);
        if (ready == 0)
            break;
        if (ready < 0)
            continue;
        if (fds[2].revents)
            stopping = true;
        for (int i = 0; i < 2; ++i) {
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            const ssize_t got = ::read(m_pipes[i], buffer, sizeof buffer);
            if (got <= 0) {
                open[i] = false;
                continue;
            }
            m_copies[i].append(buffer, got);
            writeAll(m_saved[i], buffer, got);
        }
    }
    m_complete = !open[0] && !open[1];
}
