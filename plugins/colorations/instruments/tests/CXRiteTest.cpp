// The serial port and the X-Rite driver over a pseudo-terminal instrument: port set-up and
// its errors, the line reader's time-outs, line errors, stop event and buffer bound, the
// reply parse and the readings.

#include "plugins/colorations/instruments/CXRite.h"
#include "plugins/colorations/instruments/CSerial.h"

#include "platform/serial/SerialPort.h"
#include "platform/serial/SerialSimulator.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

using tvrk::serial::SerialSimulator;

namespace {

// An instrument on "COM1".
class XRiteLine : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_instrument.IsOpen());
        ::setenv("TVRK_SERIAL_PORTS", ("COM1=" + m_instrument.SlavePath()).c_str(), 1);
        // A stop left over from another test would end the first wait.
        tvrk::serial::StopEvent::Shared().Consume();
    }
    void TearDown() override { ::unsetenv("TVRK_SERIAL_PORTS"); }

    SerialSimulator m_instrument;
};

TEST_F(XRiteLine, SerialOpenSetsThePortUpOnce)
{
    CSerial port;
    ASSERT_EQ(port.Open("COM1", 0, 0, true, 9600, 8, 0, 0), 0);
    EXPECT_EQ(port.GetBaudRate(), 9600);
    EXPECT_EQ(port.GetDataBits(), 8);
    EXPECT_EQ(port.GetParity(), 0);
    EXPECT_EQ(port.GetStopBits(), 0);
    EXPECT_EQ(port.GetEventMask(), 505);

    EXPECT_EQ(port.Open("COM1", 0, 0, true, 9600, 8, 0, 0), 1247);
    EXPECT_EQ(port.GetLastError(), 1247);
    EXPECT_TRUE(port.IsOpen());
    // Another driver finds the port busy.
    CSerial other;
    EXPECT_EQ(other.Open("COM1", 0, 0, true, 9600, 8, 0, 0), 2);
    EXPECT_FALSE(other.IsOpen());
    EXPECT_EQ(other.Open("COM5", 0, 0, true, 9600, 8, 0, 0), 2);

    const int32_t handshaking = port.GetHandshaking();
    EXPECT_EQ(port.SetHandshaking(3), static_cast<int32_t>(0x80070057u));
    EXPECT_EQ(port.GetLastError(), static_cast<int32_t>(0x80070057u));
    EXPECT_EQ(port.GetHandshaking(), handshaking);
    EXPECT_EQ(port.SetReadTimeouts(2), static_cast<int32_t>(0x80070057u));
    EXPECT_EQ(port.SetHandshaking(2), 0);
    EXPECT_EQ(port.GetHandshaking(), 2);
    EXPECT_EQ(port.SetHandshaking(0), 0);
    EXPECT_EQ(port.GetHandshaking(), 0);

    // Speeds the line cannot run at, and settings outside their ranges.
    EXPECT_EQ(port.Setup(14400, 8, 0, 0), 87);
    EXPECT_EQ(port.Setup(9600, 9, 0, 0), 87);
    EXPECT_EQ(port.Setup(9600, 8, 0, 1), 87);
    EXPECT_EQ(port.GetBaudRate(), 9600);
    // A pseudo-terminal keeps the speed but not the character format, so only the
    // speed is read back here.
    for (int32_t parity : {1, 2, 3, 4, 0})
        EXPECT_EQ(port.Setup(19200, 7, parity, 2), 0) << parity;
    EXPECT_EQ(port.GetBaudRate(), 19200);

    EXPECT_EQ(port.SetEventChar('\n', true), 0);
    EXPECT_EQ(port.GetEventChar(), '\n');
    EXPECT_EQ(port.GetEventMask(), 507);

    EXPECT_EQ(port.Close(), 0);
    EXPECT_EQ(port.GetBaudRate(), -1);
    EXPECT_EQ(port.GetEventMask(), 0);
    EXPECT_EQ(port.GetLastError(), 6);
    char buffer[8];
    uint32_t read = 0;
    EXPECT_EQ(port.Read(buffer, sizeof buffer, &read, nullptr, -1), 6);
}

TEST_F(XRiteLine, SerialWithoutOverlappedModeRefusesTimeOuts)
{
    CSerial port;
    ASSERT_EQ(port.Open("COM1", 0, 0, false, 9600, 8, 0, 0), 0);
    char buffer[8];
    uint32_t read = 0;
    CSerialOverlapped overlapped;
    EXPECT_EQ(port.Read(buffer, sizeof buffer, &read, nullptr, 500), 1);
    EXPECT_EQ(port.Read(buffer, sizeof buffer, &read, &overlapped, -1), 1);
    EXPECT_EQ(port.Write("x", 1, &read, nullptr, 500), 1);
    EXPECT_EQ(port.WaitEvent(nullptr, 500), 1);
    // The line reader needs a wait of its own.
    EXPECT_EQ(port.ReadReply(buffer, 1), 7);
    EXPECT_EQ(port.Read(buffer, sizeof buffer, &read, nullptr, -1), 0);
    EXPECT_EQ(read, 0u);
}

TEST_F(XRiteLine, SerialReadsWritesAndWaitsForEvents)
{
    CSerial port;
    ASSERT_EQ(port.Open("COM1", 0, 0, true, 9600, 8, 0, 0), 0);
    uint32_t written = 0;
    EXPECT_EQ(port.WriteText("PING\r", &written, nullptr, 1000), 0);
    EXPECT_EQ(written, 5u);
    EXPECT_EQ(m_instrument.Received(), "PING\r");

    EXPECT_EQ(port.WaitEvent(nullptr, 20), 1460);
    CSerialOverlapped overlapped;
    EXPECT_EQ(port.WaitEvent(&overlapped, -1), 0);
    EXPECT_TRUE(overlapped.pending);

    m_instrument.Send("abc");
    m_instrument.WaitIdle();
    EXPECT_EQ(port.WaitEvent(nullptr, 1000), 0);
    EXPECT_EQ(port.GetEventType(), 1);
    EXPECT_EQ(port.GetEventType(), 0);
    char buffer[8] = {};
    uint32_t read = 0;
    EXPECT_EQ(port.Read(buffer, sizeof buffer, &read, nullptr, 1000), 0);
    EXPECT_EQ(std::string(buffer, read), "abc");

    // A read that waits for all it asked for times out with what came.
    ASSERT_EQ(port.SetReadTimeouts(1), 0);
    m_instrument.Send("de");
    m_instrument.WaitIdle();
    EXPECT_EQ(port.Read(buffer, 4, &read, nullptr, 50), 1460);
    EXPECT_EQ(read, 2u);
}

TEST_F(XRiteLine, ReadReplyTakesTheLineAndItsTail)
{
    CSerial port;
    ASSERT_EQ(port.Open("COM1", 0, 0, true, 9600, 8, 0, 0), 0);
    char reply[CSerial::kReplySize];

    // Nothing within the second.
    EXPECT_EQ(port.ReadReply(reply, 1), 3);
    EXPECT_STREQ(reply, "");

    // Pieces less than 2000 ms apart are one reply, however late the first one comes.
    m_instrument.Send("SP 0123 L 50", 300);
    m_instrument.Send(" a 3 b -12\r\n", 500);
    EXPECT_EQ(port.ReadReply(reply, 5), 0);
    EXPECT_STREQ(reply, "SP 0123 L 50 a 3 b -12\r\n");

    // A long line keeps 1023 characters; the rest is read and dropped.
    m_instrument.Send(std::string(5000, 'x'));
    EXPECT_EQ(port.ReadReply(reply, 5), 0);
    EXPECT_EQ(std::strlen(reply), 1023u);
    EXPECT_EQ(port.ReadReply(reply, 0), 3);

    // The line dropping is a line error.
    m_instrument.Hangup(50);
    EXPECT_EQ(port.ReadReply(reply, 5), 1);
}

TEST_F(XRiteLine, StopEventEndsAWaitingReadReply)
{
    CSerial port;
    ASSERT_EQ(port.Open("COM1", 0, 0, true, 9600, 8, 0, 0), 0);
    char reply[CSerial::kReplySize];
    using Clock = std::chrono::steady_clock;
    std::atomic<Clock::rep> signalled{0};
    std::thread stopper([&signalled] {
        // Long enough for the reader to be waiting on the silent line.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        signalled = Clock::now().time_since_epoch().count();
        tvrk::serial::StopEvent::Shared().Signal();
    });
    // Without a limit only the stop ends this wait; nothing was read.
    EXPECT_EQ(port.ReadReply(reply, -1), 0);
    const auto ended = Clock::now();
    stopper.join();
    EXPECT_LT(ended - Clock::time_point(Clock::duration(signalled.load())), std::chrono::milliseconds(100));
    EXPECT_STREQ(reply, "");
    // A stop also ends the tail after data, keeping what came.
    m_instrument.Send("SP L 1", 0);
    m_instrument.WaitIdle();
    std::thread tailStopper([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        tvrk::serial::StopEvent::Shared().Signal();
    });
    const auto started = Clock::now();
    EXPECT_EQ(port.ReadReply(reply, 5), 0);
    tailStopper.join();
    EXPECT_LT(Clock::now() - started, std::chrono::milliseconds(2000)) << "the 2000 ms tail ran out instead";
    EXPECT_STREQ(reply, "SP L 1");
    // The stop was taken by that wait.
    EXPECT_EQ(port.ReadReply(reply, 0), 3);
}

struct ParseCase
{
    const char* reply;
    bool lab; // result type "LAB" afterwards
    float l, a, b;
};

TEST(XRiteReply, ParseKeepsTheLastCompleteFiniteSequence)
{
    const ParseCase cases[] = {
        {"SP L 50 a 3 b -12", true, 50, 3, -12},
        {"SPx 7\tL 1.5\r\na -2.25 b 3", true, 1.5f, -2.25f, 3},
        {"SP 1 L 10 a 1 b 1 L 20 a 2 b 2", true, 20, 2, 2},
        // A sequence cut short leaves the complete one before it.
        {"SP 1 L 10 a 1 b 1 L 20 a 2", true, 10, 1, 1},
        // An "L" restarts the sequence.
        {"SP L 10 a 1 L 30 a 3 b 3", true, 30, 3, 3},
        // No "SP", too few tokens, no full sequence, or numbers that are not finite:
        // the values before (1, 2, 3) stay.
        {"L 50 a 3 b -12", false, 1, 2, 3},
        {"SP L 50 a 3", false, 1, 2, 3},
        {"SP q L 50 b 3 a 4", false, 1, 2, 3},
        {"SP L 50 a 1e300 b 4", false, 1, 2, 3},
        {"SP L 50 a -1e39 b 4", false, 1, 2, 3},
        // What the number reader cannot read counts as 0 ("nan", "1e999" included).
        {"SP L nan a 3 b 4", true, 0, 3, 4},
        {"SP L 50 a 1e999 b 4", true, 50, 0, 4},
        {"SP L 5x a 3 b 4", true, 0, 3, 4},
        {"SP L 50 a 3 b", false, 1, 2, 3},
        {"", false, 1, 2, 3},
    };
    for (const ParseCase& c : cases) {
        CXRiteSp reply;
        reply.SetValue(0, "1");
        reply.SetValue(1, "2");
        reply.SetValue(2, "3");
        reply.ParseReply(c.reply, std::strlen(c.reply));
        EXPECT_STREQ(reply.GetResultType(), c.lab ? "LAB" : "") << c.reply;
        EXPECT_FLOAT_EQ(reply.GetValue(0), c.l) << c.reply;
        EXPECT_FLOAT_EQ(reply.GetValue(1), c.a) << c.reply;
        EXPECT_FLOAT_EQ(reply.GetValue(2), c.b) << c.reply;
    }
    // The length bounds the read even without a NUL.
    CXRiteSp reply;
    const char unterminated[] = {'S', 'P', ' ', 'L', ' ', '5', ' ', 'a', ' ', '1', ' ', 'b', ' ', '2'};
    reply.ParseReply(unterminated, sizeof unterminated - 2);
    EXPECT_STREQ(reply.GetResultType(), "");
    reply.ParseReply(unterminated, sizeof unterminated);
    EXPECT_FLOAT_EQ(reply.GetValue(2), 2);
}

TEST_F(XRiteLine, DriverOpensTheConfiguredPortAndReadsReplies)
{
    CXRite driver(false);
    EXPECT_EQ(driver.GetInstrumentType(), 5);
    EXPECT_EQ(driver.IsConnected(), 1);
    EXPECT_FALSE(driver.CanMeasure());
    EXPECT_TRUE(driver.PrepareMode(2));
    EXPECT_EQ(driver.Calibrate(2, 0, 0), 0);
    float color[4] = {9, 9, 9, 9};
    uint8_t bytes[4] = {};
    int16_t space = -1;
    EXPECT_EQ(driver.Poll(), 0);
    EXPECT_EQ(driver.MeasureSpot(2, 3, color, &space, 0), -9998);
    EXPECT_EQ(driver.MeasureSpot8(2, 3, bytes, &space, 0), -9998);

    // Port 7 is "COM1"; 14400 baud is not offered and becomes 9600.
    driver.SetParameter(2, 7);
    driver.SetParameter(3, 14400);
    driver.Open();
    ASSERT_NE(driver.GetReply(), nullptr);
    ASSERT_NE(driver.GetReply()->GetPort(), nullptr);
    EXPECT_EQ(driver.GetReply()->GetPort()->GetBaudRate(), 9600);
    driver.Open();
    driver.Close();
    EXPECT_NE(driver.GetReply(), nullptr);

    // Opened, but nothing read yet.
    EXPECT_EQ(driver.MeasureSpot(2, 3, color, &space, 0), -9998);
    EXPECT_EQ(space, -1);
    EXPECT_EQ(driver.Poll(), 0);

    m_instrument.Send("SP 0001 L 50 a 3 b -12\r\n");
    EXPECT_EQ(driver.Poll(), 1);
    EXPECT_EQ(driver.MeasureSpot8(2, 3, bytes, &space, 0), 0);
    EXPECT_EQ(space, 3);
    EXPECT_EQ(bytes[0], 127);
    EXPECT_EQ(bytes[1], 131);
    EXPECT_EQ(bytes[2], 116);
    space = -1;
    EXPECT_EQ(driver.MeasureSpot(2, 3, color, &space, 0), 0);
    EXPECT_EQ(space, 3);
    EXPECT_FLOAT_EQ(color[0], 50);
    EXPECT_FLOAT_EQ(color[1], 3);
    EXPECT_FLOAT_EQ(color[2], -12);
    EXPECT_FLOAT_EQ(color[3], 0);

    // A reply without a reading is still a reply; the values stay.
    m_instrument.Send("ERR 12\r\n");
    EXPECT_EQ(driver.Poll(), 1);
    EXPECT_EQ(driver.MeasureSpot8(2, 3, bytes, &space, 0), 0);
    EXPECT_EQ(bytes[0], 127);

    driver.Close();
    EXPECT_EQ(driver.GetReply(), nullptr);
    EXPECT_EQ(driver.Poll(), 0);
    EXPECT_EQ(driver.MeasureSpot(2, 3, color, &space, 0), -9998);
}

TEST(XRiteDriver, EncodesRoundedLabInBytes)
{
    struct Case
    {
        const char* reply;
        uint8_t l, a, b;
    } cases[] = {
        {"SP L 50 a 3 b -12", 127, 131, 116},
        {"SP L 99.5 a -0.5 b 0.49", 255, 127, 128},
        {"SP L 0 a -128 b 127", 0, 0, 255},
        // Out of range values keep their low 8 bits.
        {"SP L 200 a 200 b -300", 254, 72, 84},
    };
    for (const Case& c : cases) {
        CXRite driver(false);
        ::setenv("TVRK_SERIAL_PORTS", "COM1=/dev/tvrk-no-such-port", 1);
        driver.Open(); // the port does not open; the parse is fed directly
        ASSERT_NE(driver.GetReply(), nullptr);
        driver.GetReply()->ParseReply(c.reply, std::strlen(c.reply));
        uint8_t bytes[4] = {0, 0, 0, 77};
        int16_t space = 0;
        EXPECT_EQ(driver.MeasureSpot8(2, 3, bytes, &space, 0), 0) << c.reply;
        EXPECT_EQ(bytes[0], c.l) << c.reply;
        EXPECT_EQ(bytes[1], c.a) << c.reply;
        EXPECT_EQ(bytes[2], c.b) << c.reply;
        EXPECT_EQ(bytes[3], 77) << c.reply;
        EXPECT_EQ(driver.Poll(), 0);
        driver.Close();
    }
    ::unsetenv("TVRK_SERIAL_PORTS");
}

} // namespace
