#pragma once
// A serial device over termios, the in-process stop event that ends a wait on it, and the
// port names the instruments are configured with.
//
// Port names "COM1" to "COM4" stand for device paths: /dev/ttyS0 to /dev/ttyS3 unless
// TVRK_SERIAL_PORTS ("COM1=/dev/ttyUSB0,COM2=/dev/ttyACM0") names others. Only absolute
// paths are taken from it; a path is only ever opened, never handed to a shell.

#include <cstddef>
#include <cstdint>
#include <string>

#include <sys/types.h>
#include <termios.h>

namespace tvrk::serial {

// The device path of a port name, or an empty text for a name outside the map.
std::string PortPath(const std::string& name);

// An errno value as the Windows error number callers of a serial port expect
// (the table is in the README); 0 stays 0.
int32_t WindowsError(int error);

// An eventfd any code of the process can signal to end a wait on a serial port. There is
// no way in from other processes.
class StopEvent
{
public:
    StopEvent();
    ~StopEvent();
    StopEvent(const StopEvent&) = delete;
    StopEvent& operator=(const StopEvent&) = delete;

    // The process's one event, which the port readers wait on.
    static StopEvent& Shared();

    // Signalled until a waiter consumes it.
    void Signal();
    // Whether it was signalled; the signal is taken away.
    bool Consume();
    // For poll(); -1 when the event could not be made.
    int Descriptor() const { return m_fd; }

private:
    int m_fd = -1;
};

class SerialPort
{
public:
    enum class Wait {
        Ready,   // bytes can be read
        Hangup,  // the line is gone (device removed, the other end closed)
        Stopped, // the stop descriptor became readable
        TimedOut,
        Failed, // errno says why
    };

    SerialPort() = default;
    ~SerialPort();
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    // Opens the device for reading and writing, not as the controlling terminal, in raw
    // mode and non-blocking, and locks it so no other driver shares it. 0 or an errno
    // value (EWOULDBLOCK: locked by another).
    int Open(const std::string& path);
    void Close();
    bool IsOpen() const { return m_fd >= 0; }
    int Descriptor() const { return m_fd; }

    // 0 or an errno value.
    int GetAttributes(termios& attributes) const;
    int SetAttributes(const termios& attributes);

    // What is there, without waiting: the count, 0 when nothing, -1 with errno on failure.
    ssize_t Read(void* buffer, size_t length);
    // Writes all of it unless the device fails: the count, or -1 with errno.
    ssize_t Write(const void* buffer, size_t length);

    // Waits up to timeoutMs (-1: no limit) for bytes or the stop descriptor (-1: none).
    Wait WaitReadable(int timeoutMs, int stopFd);
    // Frame, parity, overrun and break counts summed, when the driver keeps them (false
    // on pseudo-terminals and most USB adapters).
    bool LineErrors(uint64_t& errors, uint64_t& breaks) const;

private:
    int m_fd = -1;
};

} // namespace tvrk::serial
