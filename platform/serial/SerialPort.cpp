/*
 * Maps configured port names to device paths and drives one serial device through a non-blocking
 * descriptor in raw mode. A caller resolves the name, opens the path, and then alternates between
 * waiting for input and reading what has arrived; the wait also watches a stop descriptor, so
 * another thread can end it. Failures travel as errno values, either returned or left in errno,
 * and can be translated into Windows error numbers at the edge. The descriptor is the only state a
 * port holds: -1 means closed, and operations on a closed port fail with EBADF or false instead of
 * reaching the system.
 */
#include "platform/serial/SerialPort.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace tvrk::serial {

namespace {

// Exact and case-sensitive: "COM1" to "COM4" pass, while "com1", "COM5" and "COM10" do not.
bool IsPortName(const std::string& name)
{
    return name.size() == 4 && name.compare(0, 3, "COM") == 0 && name[3] >= '1' && name[3] <= '4';
}

// Absolute and free of control characters: anything else in the variable is ignored.
bool IsUsablePath(const std::string& path)
{
    if (path.size() < 2 || path.front() != '/' || path.size() > 4096)
        return false;
    // Unsigned, so that bytes from 0x80 up, as in UTF-8 names, are not taken for negative values
    // and rejected as control characters.
    for (unsigned char c : path)
        if (c < 0x20 || c == 0x7f)
            return false;
    return true;
}

} // namespace

std::string PortPath(const std::string& name)
{
    if (!IsPortName(name))
        return {};
    // The digit moves down by one, so COM1 becomes /dev/ttyS0 and COM4 becomes /dev/ttyS3.
    std::string path = "/dev/ttyS" + std::string(1, static_cast<char>(name[3] - 1));
    const char* map = std::getenv("TVRK_SERIAL_PORTS");
    if (map == nullptr)
        return path;
    // Only the first 65536 bytes of the variable are looked at.
    std::string text(map, ::strnlen(map, 65536));
    size_t start = 0;
    // The loop does not stop at a match, so the last usable entry wins: "COM1=/dev/a,COM1=/dev/b"
    // gives /dev/b, and an unusable later entry leaves the earlier one in place. Entries are not
    // trimmed, so a space before the name prevents a match. Empty entries have no equals sign and
    // are skipped.
    while (start <= text.size()) {
        size_t end = text.find(',', start);
        if (end == std::string::npos)
            end = text.size();
        std::string entry = text.substr(start, end - start);
        size_t equals = entry.find('=');
        if (equals != std::string::npos && entry.compare(0, equals, name) == 0 &&
            IsUsablePath(entry.substr(equals + 1)))
            path = entry.substr(equals + 1);
        start = end + 1;
    }
    return path;
}

// Several errno values share one number, so the mapping cannot be reversed. Values not listed
// become 31, among them the EALREADY of a second Open.
int32_t WindowsError(int error)
{
    switch (error) {
    case 0:
        return 0;
    case ENOENT:
    case ENODEV:
    case ENXIO:
    case ENOTDIR:
        return 2; // file not found
    case EACCES:
    case EPERM:
    case EBUSY:
    case EWOULDBLOCK:
        return 5; // access denied: the port is someone else's
    case EBADF:
        return 6; // invalid handle
    case ENOMEM:
        return 8; // not enough memory
    case EINVAL:
    case ENOTTY:
        return 87; // invalid parameter
    case EINTR:
    case ECANCELED:
        return 995; // operation aborted
    case EIO:
        return 1117; // I/O device error
    case ETIMEDOUT:
        return 1460; // timeout
    default:
        return 31; // device not functioning
    }
}

// Non-blocking, so that Consume returns at once when nothing was signalled. If the descriptor
// cannot be made, Signal does nothing and Consume returns false.
StopEvent::StopEvent() : m_fd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

StopEvent::~StopEvent()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

StopEvent& StopEvent::Shared()
{
    static StopEvent event;
    return event;
}

void StopEvent::Signal()
{
    if (m_fd < 0)
        return;
    uint64_t one = 1;
    // A full counter is already signalled.
    [[maybe_unused]] ssize_t written = ::write(m_fd, &one, sizeof one);
}

// Reading takes the whole counter and resets it to zero: after three signals the first call
// returns true and the next one false.
bool StopEvent::Consume()
{
    if (m_fd < 0)
        return false;
    uint64_t value = 0;
    return ::read(m_fd, &value, sizeof value) == static_cast<ssize_t>(sizeof value);
}

SerialPort::~SerialPort()
{
    Close();
}

int SerialPort::Open(const std::string& path)
{
    // A second Open is refused and the device already open stays as it is.
    if (m_fd >= 0)
        return EALREADY;
    // O_NONBLOCK also keeps the open itself from waiting for a carrier on the line.
    int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return errno;
    // The lock is advisory: it keeps out only programs that also use flock on the device. It is
    // taken before the settings are touched, so a port in use by such a program is not
    // reconfigured.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved first, because close may overwrite errno.
        int error = errno;
        ::close(fd);
        return error;
    }
    termios attributes;
    // Also turns away paths that are not terminals, with ENOTTY.
    if (::tcgetattr(fd, &attributes) != 0) {
        int error = errno;
        ::close(fd);
        return error;
    }
    // Bytes as they come: no line editing, echo, signals or character translation.
    ::cfmakeraw(&attributes);
    // CREAD enables the receiver; CLOCAL ignores the modem control lines, so a device that does
    // not drive carrier detect still works.
    attributes.c_cflag |= CREAD | CLOCAL;
    attributes.c_cc[VMIN] = 0;
    attributes.c_cc[VTIME] = 0;
    if (::tcsetattr(fd, TCSANOW, &attributes) != 0) {
        int error = errno;
        ::close(fd);
        return error;
    }
    // Stored only after every step has succeeded, so a failed Open leaves the port closed and free
    // to try again.
    m_fd = fd;
    return 0;
}

void SerialPort::Close()
{
    if (m_fd >= 0) {
        ::close(m_fd); // also drops the lock
        m_fd = -1;
    }
}

int SerialPort::GetAttributes(termios& attributes) const
{
    if (m_fd < 0)
        return EBADF;
    return ::tcgetattr(m_fd, &attributes) == 0 ? 0 : errno;
}

int SerialPort::SetAttributes(const termios& attributes)
{
    if (m_fd < 0)
        return EBADF;
    return ::tcsetattr(m_fd, TCSANOW, &attributes) == 0 ? 0 : errno;
}

// A result of 0 can mean an idle line or one that has hung up; WaitReadable is what tells the two
// apart.
ssize_t SerialPort::Read(void* buffer, size_t length)
{
    if (m_fd < 0) {
        errno = EBADF;
        return -1;
    }
    for (;;) {
        ssize_t count = ::read(m_fd, buffer, length);
        if (count >= 0)
            return count;
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return 0;
        return -1;
    }
}

ssize_t SerialPort::Write(const void* buffer, size_t length)
{
    if (m_fd < 0) {
        errno = EBADF;
        return -1;
    }
    const auto* bytes = static_cast<const unsigned char*>(buffer);
    size_t done = 0;
    while (done < length) {
        ssize_t count = ::write(m_fd, bytes + done, length - done);
        if (count < 0) {
            if (errno == EINTR)
                continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                pollfd out{m_fd, POLLOUT, 0};
                // The one-second limit applies to each stall, not to the whole write, so a slow
                // device that keeps taking bytes can need longer. A failure after partial progress
                // returns -1 without saying how many bytes went out.
                if (::poll(&out, 1, 1000) <= 0) {
                    errno = ETIMEDOUT;
                    return -1;
                }
                continue;
            }
            return -1;
        }
        done += static_cast<size_t>(count);
    }
    return static_cast<ssize_t>(done);
}

SerialPort::Wait SerialPort::WaitReadable(int timeoutMs, int stopFd)
{
    if (m_fd < 0) {
        errno = EBADF;
        return Wait::Failed;
    }
    using Clock = std::chrono::steady_clock;
    // A fixed deadline keeps interruptions from stretching the wait: with 500 ms asked and a
    // signal after 200, the next poll gets about 300. Any negative timeout waits without limit and
    // leaves the deadline unused.
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    for (;;) {
        int wait = -1;
        if (timeoutMs >= 0) {
            auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            wait = left > 0 ? static_cast<int>(left) : 0;
        }
        pollfd fds[2] = {{m_fd, POLLIN, 0}, {stopFd, POLLIN, 0}};
        int ready = ::poll(fds, stopFd >= 0 ? 2 : 1, wait);
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            return Wait::Failed;
        }
        if (ready == 0)
            return Wait::TimedOut;
        // A stop wins over pending bytes. The signal is not consumed here, so until someone does
        // that, further waits on the same descriptor return Stopped at once.
        if (stopFd >= 0 && (fds[1].revents & POLLIN) != 0)
            return Wait::Stopped;
        // Bytes still buffered are read before the hangup is reported (a hung-up line
        // also polls readable, with nothing to read).
        if ((fds[0].revents & (POLLHUP | POLLERR)) != 0) {
            int buffered = 0;
            if (::ioctl(m_fd, FIONREAD, &buffered) == 0 && buffered > 0)
                return Wait::Ready;
            return Wait::Hangup;
        }
        if ((fds[0].revents & POLLIN) != 0)
            return Wait::Ready;
        if ((fds[0].revents & POLLNVAL) != 0) {
            errno = EBADF;
            return Wait::Failed;
        }
    }
}

// On false both outputs keep their previous values. Breaks are returned apart from the sum of the
// frame, parity and overrun errors.
bool SerialPort::LineErrors(uint64_t& errors, uint64_t& breaks) const
{
    serial_icounter_struct counts;
    std::memset(&counts, 0, sizeof counts);
    if (m_fd < 0 || ::ioctl(m_fd, TIOCGICOUNT, &counts) != 0)
        return false;
    errors = static_cast<uint64_t>(counts.frame) + static_cast<uint64_t>(counts.parity) +
             static_cast<uint64_t>(counts.overrun) + static_cast<uint64_t>(counts.buf_overrun);
    breaks = static_cast<uint64_t>(counts.brk);
    return true;
}

} // namespace tvrk::serial
