// The termios port on a pseudo-terminal instrument: port names, locking, waits, hangups
// and the stop event.

#include "platform/serial/SerialPort.h"
#include "platform/serial/SerialSimulator.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <thread>

using tvrk::serial::PortPath;
using tvrk::serial::SerialPort;
using tvrk::serial::SerialSimulator;
using tvrk::serial::StopEvent;

namespace {

struct PortMapCase
{
    const char* variable; // null: unset
    const char* name;
    // The expected path; an empty one means that the name maps to no device.
    const char* path;
};

// The variable changes between cases within one process, so this passes only if PortPath follows
// the environment as it stands at each call.
TEST(SerialPortNames, MapToDevicePaths)
{
    const PortMapCase cases[] = {
        {nullptr, "COM1", "/dev/ttyS0"},
        {nullptr, "COM4", "/dev/ttyS3"},
        {nullptr, "COM5", ""},
        {nullptr, "com1", ""},
        {nullptr, "/dev/ttyS0", ""},
        {"COM1=/dev/ttyUSB0,COM3=/dev/ttyACM1", "COM1", "/dev/ttyUSB0"},
        {"COM1=/dev/ttyUSB0,COM3=/dev/ttyACM1", "COM3", "/dev/ttyACM1"},
        {"COM1=/dev/ttyUSB0,COM3=/dev/ttyACM1", "COM2", "/dev/ttyS1"},
        // Relative paths, control characters and foreign names are not taken.
        {"COM1=ttyUSB0", "COM1", "/dev/ttyS0"},
        {"COM1=/dev/tty\nUSB0", "COM1", "/dev/ttyS0"},
        {"COM9=/dev/ttyUSB0", "COM9", ""},
        {"COM11=/dev/ttyUSB0", "COM1", "/dev/ttyS0"},
        {",,=,COM2=", "COM2", "/dev/ttyS1"},
    };
    for (const PortMapCase& c : cases) {
        // A null case must unset the variable, or it would run with the map left by the case
        // before it.
        if (c.variable != nullptr)
            ::setenv("TVRK_SERIAL_PORTS", c.variable, 1);
        else
            ::unsetenv("TVRK_SERIAL_PORTS");
        EXPECT_EQ(PortPath(c.name), c.path) << (c.variable ? c.variable : "(unset)") << " " << c.name;
    }
    ::unsetenv("TVRK_SERIAL_PORTS");
}

TEST(SerialPortErrors, MapErrnoToTheCallersNumbers)
{
    EXPECT_EQ(tvrk::serial::WindowsError(0), 0);
    EXPECT_EQ(tvrk::serial::WindowsError(ENOENT), 2);
    EXPECT_EQ(tvrk::serial::WindowsError(EWOULDBLOCK), 5);
    EXPECT_EQ(tvrk::serial::WindowsError(EBADF), 6);
    EXPECT_EQ(tvrk::serial::WindowsError(EINVAL), 87);
    EXPECT_EQ(tvrk::serial::WindowsError(EIO), 1117);
    EXPECT_EQ(tvrk::serial::WindowsError(ETIMEDOUT), 1460);
    EXPECT_EQ(tvrk::serial::WindowsError(EPIPE), 31);
}

TEST(SerialPort, OpensOnceAndLocksTheDevice)
{
    SerialSimulator instrument;
    ASSERT_TRUE(instrument.IsOpen());
    SerialPort port;
    ASSERT_EQ(port.Open(instrument.SlavePath()), 0);
    // Opening an already open object is told apart from a device held by another object, which
    // gives EWOULDBLOCK below.
    EXPECT_EQ(port.Open(instrument.SlavePath()), EALREADY);
    SerialPort other;
    EXPECT_EQ(other.Open(instrument.SlavePath()), EWOULDBLOCK);
    EXPECT_FALSE(other.IsOpen());
    // Close has to release the lock as well, or the next Open by the other object would still be
    // refused. The simulator keeps its own slave descriptor open throughout but takes no lock on
    // it.
    port.Close();
    EXPECT_EQ(other.Open(instrument.SlavePath()), 0);
    SerialPort missing;
    EXPECT_EQ(missing.Open("/dev/tvrk-no-such-port"), ENOENT);
}

TEST(SerialPort, ReadsWritesAndWaits)
{
    SerialSimulator instrument;
    SerialPort port;
    ASSERT_EQ(port.Open(instrument.SlavePath()), 0);
    char buffer[64];
    EXPECT_EQ(port.Read(buffer, sizeof buffer), 0);
    // A limit of 0 checks once without waiting, a limit of -1 waits without end, and -1 as the
    // second argument means no stop event.
    EXPECT_EQ(port.WaitReadable(0, -1), SerialPort::Wait::TimedOut);

    instrument.Send("SP L 50\r\n", 20);
    ASSERT_EQ(port.WaitReadable(-1, -1), SerialPort::Wait::Ready);
    // Ready may come when only part of the reply has arrived; waiting for the simulator to finish
    // the step lets the single Read expect all 9 bytes.
    instrument.WaitIdle();
    ssize_t count = port.Read(buffer, sizeof buffer);
    EXPECT_EQ(std::string(buffer, static_cast<size_t>(count)), "SP L 50\r\n");

    EXPECT_EQ(port.Write("*", 1), 1);
    // Received does not wait for data, so it must follow the finished Write.
    EXPECT_EQ(instrument.Received(), "*");

    // A dropped line ends the wait, though it also polls readable.
    instrument.Hangup(10);
    EXPECT_EQ(port.WaitReadable(-1, -1), SerialPort::Wait::Hangup);

    uint64_t errors = 0, breaks = 0;
    EXPECT_FALSE(port.LineErrors(errors, breaks)); // pseudo-terminals keep no counts
}

TEST(SerialPort, StopEventEndsAWaitFromAnotherThread)
{
    SerialSimulator instrument;
    SerialPort port;
    ASSERT_EQ(port.Open(instrument.SlavePath()), 0);
    StopEvent stop;
    ASSERT_GE(stop.Descriptor(), 0);
    EXPECT_FALSE(stop.Consume());
    // The signal may come before the wait begins or during it; the wait must end as Stopped in
    // both orders.
    std::thread signaller([&stop] { stop.Signal(); });
    // No limit: only the stop can end this wait.
    EXPECT_EQ(port.WaitReadable(-1, stop.Descriptor()), SerialPort::Wait::Stopped);
    signaller.join();
    // The wait leaves the signal pending and Consume clears it, so the second Consume finds
    // nothing and the last wait runs out its 10 ms instead of stopping at once.
    EXPECT_TRUE(stop.Consume());
    EXPECT_FALSE(stop.Consume());
    EXPECT_EQ(port.WaitReadable(10, stop.Descriptor()), SerialPort::Wait::TimedOut);
}

} // namespace
