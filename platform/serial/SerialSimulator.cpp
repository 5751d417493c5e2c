/*
 * Plays an instrument on a pseudo-terminal: callers queue steps, and a player thread takes them in
 * order and writes to the master end, while the port under test holds the slave end. One mutex
 * guards the queue, the flags, the received text and the changes the player makes to the
 * descriptors. One condition variable wakes the player for new steps and wakes WaitIdle when a
 * step is done. The destructor must stop and join the player before it closes the descriptors the
 * player uses.
 */
#include "platform/serial/SerialSimulator.h"

#include <cerrno>
#include <chrono>
#include <climits>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace tvrk::serial {

SerialSimulator::SerialSimulator()
{
    termios raw{};
    ::cfmakeraw(&raw);
    raw.c_cflag |= CREAD | CLOCAL;
    char name[PATH_MAX] = {};
    // Passing the raw settings here makes the line raw from the start, so there is no echo and no
    // CR or LF translation even before a port configures it.
    if (::openpty(&m_master, &m_slave, name, &raw, nullptr) != 0) {
        m_master = m_slave = -1;
        return;
    }
    ::fcntl(m_master, F_SETFD, FD_CLOEXEC);
    ::fcntl(m_slave, F_SETFD, FD_CLOEXEC);
    ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
    m_slavePath = name;
    // The thread starts last because Play uses the descriptors at once; after a failed openpty
    // there is no thread, hence the joinable check in the destructor.
    m_player = std::thread([this] { Play(); });
}

SerialSimulator::~SerialSimulator()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_ending = true;
        m_steps.clear();
    }
    m_changed.notify_all();
    if (m_player.joinable())
        m_player.join();
    if (m_master >= 0)
        ::close(m_master);
    if (m_slave >= 0)
        ::close(m_slave);
}

void SerialSimulator::Send(const std::string& bytes, int32_t delayMs)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_steps.push_back({delayMs, false, bytes});
    m_changed.notify_all();
}

void SerialSimulator::Hangup(int32_t delayMs)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_steps.push_back({delayMs, true, {}});
    m_changed.notify_all();
}

void SerialSimulator::WaitIdle()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // Ending also releases the waiter, since Play can return with m_busy still set.
    m_changed.wait(lock, [this] { return (m_steps.empty() && !m_busy) || m_ending; });
}

std::string SerialSimulator::Received()
{
    Drain();
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_received;
}

void SerialSimulator::Drain()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_master < 0)
        return;
    char buffer[256];
    // The master is non-blocking, so this loop stops when nothing is left instead of waiting for
    // the port to write.
    for (;;) {
        ssize_t count = ::read(m_master, buffer, sizeof buffer);
        if (count <= 0)
            break;
        m_received.append(buffer, static_cast<size_t>(count));
    }
}

void SerialSimulator::Play()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return !m_steps.empty() || m_ending; });
        if (m_ending)
            return;
        Step step = std::move(m_steps.front());
        m_steps.pop_front();
        m_busy = true;
        // The wait gives up the lock, so steps can be queued and Received called during the
        // silence. New steps wake it but do not shorten it; only the ending does.
        if (step.delayMs > 0 &&
            m_changed.wait_for(lock, std::chrono::milliseconds(step.delayMs), [this] { return m_ending; }))
            return;
        if (step.hangup) {
            // Closing both ends drops the line for whoever holds the slave.
            if (m_slave >= 0)
                ::close(m_slave);
            m_slave = -1;
            if (m_master >= 0)
                ::close(m_master);
            m_master = -1;
        } else if (m_master >= 0) {
            size_t done = 0;
            // A write may take only part of the bytes, so done marks where the next one resumes.
            while (done < step.bytes.size() && !m_ending) {
                ssize_t count = ::write(m_master, step.bytes.data() + done, step.bytes.size() - done);
                if (count > 0) {
                    done += static_cast<size_t>(count);
                    continue;
                }
                if (count < 0 && errno != EAGAIN && errno != EINTR)
                    break;
                // The line is full until the port reads: wait for room without the lock.
                lock.unlock();
                pollfd out{m_master, POLLOUT, 0};
                ::poll(&out, 1, 50);
                lock.lock();
            }
        }
        m_busy = false;
        m_changed.notify_all();
    }
}

} // namespace tvrk::serial
