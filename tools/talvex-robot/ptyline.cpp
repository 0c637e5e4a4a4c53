/*
 * Serves one end of a pseudo-terminal as a serial line for a host program. Open creates the
 * master, names the slave device and keeps the slave open until the first data arrives, with both
 * sides in raw mode. ReadByte hands out bytes one at a time from a buffer that poll and read on
 * the master refill, and copies each chunk to the log if OpenLog succeeded. Write sends a whole
 * string. The first read and the last write give SecondsOnLine, HoldAgain reopens the slave for a
 * new host after one has closed, and Close releases both descriptors.
 */
#include "ptyline.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

namespace talvex::robot {

namespace {

std::string SystemError(const char* what)
{
    return std::string(what) + ": " + std::strerror(errno);
}

// Raw mode at 115200 baud passes bytes through without echo or translation in either direction.
bool MakeRaw(int fd)
{
    termios settings{};
    if (tcgetattr(fd, &settings) != 0)
        return false;
    cfmakeraw(&settings);
    cfsetispeed(&settings, B115200);
    cfsetospeed(&settings, B115200);
    return tcsetattr(fd, TCSANOW, &settings) == 0;
}

} // namespace

PtyLine::~PtyLine()
{
    Close();
    if (m_log >= 0)
        ::close(m_log);
}

bool PtyLine::Open(std::string& error)
{
    m_master = posix_openpt(O_RDWR | O_NOCTTY);
    if (m_master < 0) {
        error = SystemError("posix_openpt");
        return false;
    }
    if (grantpt(m_master) != 0 || unlockpt(m_master) != 0) {
        error = SystemError("grantpt/unlockpt");
        return false;
    }
    const char* name = ptsname(m_master);
    if (!name) {
        error = SystemError("ptsname");
        return false;
    }
    m_device = name;
    // The slave is held open until the first read. Without it, reading the master before any host
    // had opened the slave would fail, and the line would read as closed.
    m_heldTerminal = ::open(name, O_RDWR | O_NOCTTY);
    if (m_heldTerminal < 0 || !MakeRaw(m_heldTerminal)) {
        error = SystemError(name);
        return false;
    }
    MakeRaw(m_master);
    return true;
}

bool PtyLine::OpenLog(const std::string& path, std::string& error)
{
    m_log = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (m_log < 0) {
        error = SystemError(path.c_str());
        return false;
    }
    return true;
}

PtyLine::Read PtyLine::ReadByte(uint8_t& byte, int timeoutMs, size_t expected)
{
    if (m_next == m_buffered) {
        if (m_master < 0)
            return Read::kClosed;
        // A negative timeout means waiting for the host to speak. The idle limit then applies, and
        // running out of it counts as a closed line rather than a timeout.
        const bool idleWait = timeoutMs < 0;
        if (idleWait)
            timeoutMs = m_idleLimitMs;
        pollfd waiting{m_master, POLLIN, 0};
        int ready = 0;
        do {
            ready = ::poll(&waiting, 1, timeoutMs);
        } while (ready < 0 && errno == EINTR);
        if (ready == 0)
            return idleWait ? Read::kClosed : Read::kTimeout;
        // When more than 8 bytes are expected, a pause lets them gather before one read. It lasts
        // 20 µs per byte beyond four, for at most 64 bytes, so 20 expected bytes wait 320 µs and
        // 100 or more wait 1.28 ms.
        if (expected > 8) {
            const timespec gather{0, static_cast<long>(std::min<size_t>(expected - 4, 64)) * 20000};
            nanosleep(&gather, nullptr);
        }
        ssize_t count = 0;
        do {
            count = ::read(m_master, m_buffer, sizeof m_buffer);
        } while (count < 0 && errno == EINTR);
        if (count <= 0)
            return Read::kClosed; // EIO: the host has closed its end
        if (!m_firstRead.set)
            m_firstRead = {true, std::chrono::steady_clock::now()};
        // Each chunk read is copied to the log. A short write closes the log, and logging stops
        // for good.
        if (m_log >= 0 && ::write(m_log, m_buffer, static_cast<size_t>(count)) != count)
            ::close(m_log), m_log = -1;
        m_buffered = static_cast<size_t>(count);
        m_next = 0;
        // Once the host has sent data its side is open, so the held slave is released. From then
        // on, the host closing its end makes read fail and the line read as closed.
        if (m_heldTerminal >= 0) {
            ::close(m_heldTerminal);
            m_heldTerminal = -1;
        }
    }
    byte = m_buffer[m_next++];
    return Read::kByte;
}

bool PtyLine::Write(const std::string& bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t count = ::write(m_master, bytes.data() + done, bytes.size() - done);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return false;
        done += static_cast<size_t>(count);
    }
    m_lastWrite = std::chrono::steady_clock::now();
    return true;
}

double PtyLine::SecondsOnLine() const
{
    // Gives the time from the first byte ever read to the latest write, or 0 until both have
    // happened in that order.
    if (!m_firstRead.set || m_lastWrite < m_firstRead.at)
        return 0;
    return std::chrono::duration<double>(m_lastWrite - m_firstRead.at).count();
}

bool PtyLine::HoldAgain()
{
    // A closed line gives false, and a line whose slave is still held gives true without change.
    if (m_master < 0 || m_heldTerminal >= 0)
        return m_master >= 0;
    // Bytes left buffered from the previous host are dropped.
    m_buffered = m_next = 0;
    m_heldTerminal = ::open(m_device.c_str(), O_RDWR | O_NOCTTY);
    return m_heldTerminal >= 0 && MakeRaw(m_heldTerminal);
}

// A second call finds both descriptors at -1 and only resets the buffer.
void PtyLine::Close()
{
    if (m_heldTerminal >= 0)
        ::close(m_heldTerminal);
    if (m_master >= 0)
        ::close(m_master);
    m_heldTerminal = -1;
    m_master = -1;
    m_buffered = m_next = 0;
}

} // namespace talvex::robot
