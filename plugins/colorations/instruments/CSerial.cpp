/*
 * Drives a serial line through termios and poll-style waits, answering with Windows error numbers.
 * Open sets up the line and then runs Setup, SetHandshaking, SetMask and SetReadTimeouts, which
 * need the open port. Reading goes through ReadAll, whose patience depends on the mode
 * SetReadTimeouts stored. Events gather in one shared set of bits: Collect adds to it, WaitEvent
 * starts it afresh, and GetEventType hands over the watched ones and empties it. ReadReply ties
 * these together, alternating event waits and reads until the line falls silent.
 */
#include "plugins/colorations/instruments/CSerial.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <string>

#include <sys/ioctl.h>
#include <termios.h>

namespace {

struct Speed
{
    int32_t baud;
    speed_t code;
};

constexpr Speed kSpeeds[] = {{110, B110},     {300, B300},     {600, B600},       {1200, B1200},
                             {2400, B2400},   {4800, B4800},   {9600, B9600},     {19200, B19200},
                             {38400, B38400}, {57600, B57600}, {115200, B115200}, {230400, B230400}};

using Clock = std::chrono::steady_clock;

// Time left, held to 0..INT_MAX. A deadline already passed must come out as 0, because a negative
// time-out means waiting without limit to the port. Fractions are cut off, so 0.9 ms left counts
// as 0.
int MillisecondsLeft(Clock::time_point deadline)
{
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return static_cast<int>(std::clamp<long long>(left, 0, INT_MAX));
}

// A negative time gives a deadline already in the past, so callers that take -1 as "no limit" test
// the sign themselves before they use the deadline.
Clock::time_point After(int64_t milliseconds)
{
    return Clock::now() + std::chrono::milliseconds(milliseconds);
}

// An operation that completed, or one left pending for the caller who brought its own
// structure (it waits on the descriptor itself): 0 either way.
int32_t Settle(CSerialOverlapped* overlapped, bool completed)
{
    // Writing the flag both ways matters when a caller reuses its structure: a true left by an
    // earlier operation is cleared by one that completes.
    if (overlapped != nullptr)
        overlapped->pending = !completed;
    return 0;
}

} // namespace

CSerial::~CSerial()
{
    if (m_port.IsOpen())
        Close();
}

// Records the error and returns it, so that a method's result and GetLastError agree.
int32_t CSerial::Fail(int32_t error)
{
    m_lastError = error;
    return error;
}

int32_t CSerial::FailErrno(int error)
{
    return Fail(tvrk::serial::WindowsError(error));
}

// Also clears the last error, so the methods that begin with it report their own failure and not
// that of an earlier call.
int32_t CSerial::Check()
{
    m_lastError = 0;
    return m_port.IsOpen() ? 0 : Fail(kInvalidHandle);
}

int32_t CSerial::CheckMode(const CSerialOverlapped* overlapped, int32_t timeoutMs)
{
    // A port opened without overlapped mode takes just the plain form, no structure and a time-out
    // of -1. Even a time-out of 0 is refused there.
    if (!m_overlapped && (overlapped != nullptr || timeoutMs != -1))
        return Fail(kInvalidFunction);
    return 0;
}

// The result names the stage that failed. For 4, 5, 9 and 6 the cause found by that stage stays in
// GetLastError.
int32_t CSerial::Open(const char* port, uint32_t inputQueue, uint32_t outputQueue, bool overlapped,
                      int32_t baud, int32_t dataBits, int32_t parity, int32_t stopBits)
{
    m_lastError = 0;
    if (m_port.IsOpen())
        return Fail(kAlreadyInitialized);
    const std::string path = tvrk::serial::PortPath(port != nullptr ? port : "");
    if (path.empty() || m_port.Open(path) != 0)
        return kFileNotFound;
    m_overlapped = overlapped;
    m_fired = 0;
    m_mask = 0;
    m_eventChar = 0;
    m_readWaits = false;
    // The counts at opening become the baseline, so errors and breaks counted before now do not
    // fire as new events.
    if (!m_port.LineErrors(m_lineErrors, m_breaks))
        m_lineErrors = m_breaks = 0;
    // Queue sizes belong to the kernel's driver here; nothing to set.
    (void)inputQueue;
    (void)outputQueue;
    // A stage that fails ends the sequence, and the later settings keep the values given above:
    // after a 4 the mask is still 0, so no event is watched.
    if (Setup(baud, dataBits, parity, stopBits) != 0)
        return 4;
    if (SetHandshaking(1) != 0)
        return 5;
    if (SetMask(kInstrumentMask) != 0)
        return 9;
    if (SetReadTimeouts(0) != 0)
        return 6;
    return 0;
}

int32_t CSerial::Close()
{
    m_lastError = 0;
    m_port.Close();
    m_overlapped = false;
    return 0;
}

// Changes a copy of the line's present settings and writes it back in one step at the end. A
// refused parameter therefore leaves the device as it was.
int32_t CSerial::Setup(int32_t baud, int32_t dataBits, int32_t parity, int32_t stopBits)
{
    if (Check() != 0)
        return m_lastError;
    termios state;
    if (int error = m_port.GetAttributes(state); error != 0)
        return FailErrno(error);
    const Speed* speed = std::find_if(std::begin(kSpeeds), std::end(kSpeeds),
                                      [baud](const Speed& s) { return s.baud == baud; });
    if (speed == std::end(kSpeeds) || dataBits < 5 || dataBits > 8 || parity < 0 || parity > 4 ||
        (stopBits != 0 && stopBits != 2))
        return Fail(kInvalidParameter);
    ::cfsetispeed(&state, speed->code);
    ::cfsetospeed(&state, speed->code);
    // The range check above keeps the index within 0..3: 5 data bits give entry 0, CS5, and 8 give
    // entry 3, CS8.
    static constexpr tcflag_t kSizes[] = {CS5, CS6, CS7, CS8};
    state.c_cflag = (state.c_cflag & ~static_cast<tcflag_t>(CSIZE)) | kSizes[dataBits - 5];
    // Everything the parity and stop-bit choices may set is cleared first, otherwise going from
    // mark to even parity would leave PARODD and CMSPAR behind.
    state.c_cflag &= ~static_cast<tcflag_t>(PARENB | PARODD | CMSPAR | CSTOPB);
    if (parity != 0) {
        state.c_cflag |= PARENB;
        // With CMSPAR the parity bit is fixed, and PARODD picks its value. So 1 is PARODD alone, 2
        // neither flag, 3 both and 4 CMSPAR alone, each with PARENB.
        if (parity == 1 || parity == 3)
            state.c_cflag |= PARODD;
        if (parity >= 3)
            state.c_cflag |= CMSPAR;
        // Input checking goes with parity. GetParity reads both flags and answers 0 if either is
        // missing.
        state.c_iflag |= INPCK;
    } else {
        state.c_iflag &= ~static_cast<tcflag_t>(INPCK);
    }
    if (stopBits == 2)
        state.c_cflag |= CSTOPB;
    if (int error = m_port.SetAttributes(state); error != 0)
        return FailErrno(error);
    return 0;
}

int32_t CSerial::SetEventChar(char character, bool adjustMask)
{
    if (Check() != 0)
        return m_lastError;
    // The mask goes first, so a failure there leaves the old event character in place.
    if (adjustMask) {
        if (int32_t result = SetMask(m_mask | kEventCharacter); result != 0)
            return result;
    }
    m_eventChar = character;
    return 0;
}

int32_t CSerial::SetMask(int32_t mask)
{
    if (Check() != 0)
        return m_lastError;
    m_mask = mask;
    return 0;
}

// Bits are added whether watched or not, and the mask is applied just to the answer. Received
// characters are a state, not an edge: while bytes stay unread, each call sets the bit again.
bool CSerial::Collect(bool hungUp)
{
    int buffered = 0;
    if (::ioctl(m_port.Descriptor(), FIONREAD, &buffered) == 0 && buffered > 0)
        m_fired |= kEventReceived;
    if (hungUp)
        m_fired |= kEventLineError;
    uint64_t errors = 0, breaks = 0;
    if (m_port.LineErrors(errors, breaks)) {
        if (errors != m_lineErrors)
            m_fired |= kEventLineError;
        if (breaks != m_breaks)
            m_fired |= kEventBreak;
        // The baseline moves up to the counts just read, so one rise fires once and not on every
        // later call.
        m_lineErrors = errors;
        m_breaks = breaks;
    }
    return (m_fired & m_mask) != 0;
}

// Looks once without waiting and then either leaves the wait to the caller's structure or waits
// itself. Events still unfetched from before are dropped, but unread bytes fire again through
// Collect.
int32_t CSerial::WaitEvent(CSerialOverlapped* overlapped, int32_t timeoutMs)
{
    if (Check() != 0 || CheckMode(overlapped, timeoutMs) != 0)
        return m_lastError;
    m_fired = 0;
    bool hungUp = m_port.WaitReadable(0, -1) == tvrk::serial::SerialPort::Wait::Hangup;
    if (Collect(hungUp))
        return Settle(overlapped, true);
    // The caller waits on the descriptor, then asks GetEventType.
    if (overlapped != nullptr)
        return Settle(overlapped, false);
    const auto deadline = After(timeoutMs);
    for (;;) {
        // The time is worked out anew from the fixed deadline on each pass, so wake-ups for
        // unwatched events do not lengthen the whole wait.
        auto wait = m_port.WaitReadable(timeoutMs < 0 ? -1 : MillisecondsLeft(deadline), -1);
        using Wait = tvrk::serial::SerialPort::Wait;
        if (wait == Wait::TimedOut)
            return Fail(kTimeout);
        if (wait == Wait::Failed)
            return FailErrno(errno);
        if (Collect(wait == Wait::Hangup))
            return 0;
        // Bytes arrived that nobody watches: they stay until read.
        if (timeoutMs >= 0 && MillisecondsLeft(deadline) == 0)
            return Fail(kTimeout);
        if (m_port.WaitReadable(timeoutMs < 0 ? 10 : std::min(10, MillisecondsLeft(deadline)), -1) ==
            Wait::Failed)
            return FailErrno(errno);
    }
}

int32_t CSerial::SetHandshaking(int32_t mode)
{
    if (Check() != 0)
        return m_lastError;
    if (mode < 0 || mode > 2)
        return Fail(kInvalidArgument);
    termios state;
    if (int error = m_port.GetAttributes(state); error != 0)
        return FailErrno(error);
    // Both kinds of flow control are taken off before one is set, which makes the modes exclude
    // each other and lets mode 0 fall out with nothing more to do.
    state.c_cflag &= ~static_cast<tcflag_t>(CRTSCTS);
    state.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
    if (mode == 1)
        state.c_cflag |= CRTSCTS;
    else if (mode == 2)
        state.c_iflag |= IXON | IXOFF;
    if (int error = m_port.SetAttributes(state); error != 0)
        return FailErrno(error);
    return 0;
}

int32_t CSerial::SetReadTimeouts(int32_t mode)
{
    if (Check() != 0)
        return m_lastError;
    if (mode != 0 && mode != 1)
        return Fail(kInvalidArgument);
    // No device setting changes here. ReadAll consults the flag, so the mode holds from the next
    // read on.
    m_readWaits = mode == 1;
    return 0;
}

// Looks up the output speed, which Setup sets equal to the input speed. A closed port, unreadable
// settings and a speed outside the table all give -1.
int32_t CSerial::GetBaudRate()
{
    termios state;
    if (Check() != 0 || m_port.GetAttributes(state) != 0)
        return -1;
    const speed_t code = ::cfgetospeed(&state);
    for (const Speed& speed : kSpeeds)
        if (speed.code == code)
            return speed.baud;
    return -1;
}

int32_t CSerial::GetDataBits()
{
    termios state;
    if (Check() != 0 || m_port.GetAttributes(state) != 0)
        return -1;
    switch (state.c_cflag & CSIZE) {
    case CS5:
        return 5;
    case CS6:
        return 6;
    case CS7:
        return 7;
    // CSIZE covers four values, so what is left here is CS8.
    default:
        return 8;
    }
}

int32_t CSerial::GetParity()
{
    termios state;
    if (Check() != 0 || m_port.GetAttributes(state) != 0)
        return -1;
    if ((state.c_iflag & INPCK) == 0 || (state.c_cflag & PARENB) == 0)
        return 0;
    const bool odd = (state.c_cflag & PARODD) != 0;
    // The reverse of Setup's choice: CMSPAR with PARODD is 3, CMSPAR alone is 4.
    if ((state.c_cflag & CMSPAR) != 0)
        return odd ? 3 : 4;
    return odd ? 1 : 2;
}

int32_t CSerial::GetStopBits()
{
    termios state;
    if (Check() != 0 || m_port.GetAttributes(state) != 0)
        return -1;
    return (state.c_cflag & CSTOPB) != 0 ? 2 : 0;
}

int32_t CSerial::GetHandshaking()
{
    termios state;
    if (Check() != 0 || m_port.GetAttributes(state) != 0)
        return -1;
    if ((state.c_cflag & CRTSCTS) != 0)
        return 1;
    // Both directions must be on, as SetHandshaking(2) sets them. A line with IXON alone is
    // reported as 0.
    if ((state.c_iflag & (IXON | IXOFF)) == (IXON | IXOFF))
        return 2;
    return 0;
}

int32_t CSerial::GetEventMask()
{
    if (Check() != 0)
        return 0;
    return m_mask;
}

char CSerial::GetEventChar()
{
    if (Check() != 0)
        return 0;
    return m_eventChar;
}

// Unwatched bits are discarded along with the watched ones, so a second call gives 0 until Collect
// runs again.
int32_t CSerial::GetEventType()
{
    const int32_t events = m_fired & m_mask;
    m_fired = 0;
    return events;
}

// The closing NUL is not sent. A null text counts as length 0, which Write accepts as success once
// the port and mode checks pass.
int32_t CSerial::WriteText(const char* text, uint32_t* written, CSerialOverlapped* overlapped,
                           int32_t timeoutMs)
{
    const size_t length = text != nullptr ? std::strlen(text) : 0;
    return Write(text, static_cast<uint32_t>(std::min<size_t>(length, UINT32_MAX)), written, overlapped,
                 timeoutMs);
}

int32_t CSerial::Write(const void* data, uint32_t length, uint32_t* written, CSerialOverlapped* overlapped,
                       int32_t timeoutMs)
{
    // Zeroed before any check, so a caller that looks at the count after a failure does not see an
    // old one.
    if (written != nullptr)
        *written = 0;
    if (Check() != 0 || CheckMode(overlapped, timeoutMs) != 0)
        return m_lastError;
    if (length == 0)
        return 0;
    if (data == nullptr)
        return Fail(kInvalidParameter);
    const ssize_t count = m_port.Write(data, length);
    if (count < 0)
        return FailErrno(errno);
    if (written != nullptr)
        *written = static_cast<uint32_t>(count);
    return Settle(overlapped, true);
}

int32_t CSerial::Read(void* buffer, uint32_t length, uint32_t* read, CSerialOverlapped* overlapped,
                      int32_t timeoutMs)
{
    if (read != nullptr)
        *read = 0;
    if (Check() != 0 || CheckMode(overlapped, timeoutMs) != 0)
        return m_lastError;
    if (length != 0 && buffer == nullptr)
        return Fail(kInvalidParameter);
    return ReadAll(static_cast<unsigned char*>(buffer), length, read, overlapped, timeoutMs);
}

// Gathers pieces at buffer + done until the request is full, or takes a single piece when reads do
// not wait. The count is updated after each piece, so a time-out keeps what came: with 40 of 100
// bytes in, the result is 1460 and the count 40.
int32_t CSerial::ReadAll(unsigned char* buffer, uint32_t length, uint32_t* read,
                         CSerialOverlapped* overlapped, int32_t timeoutMs)
{
    uint32_t done = 0;
    const auto deadline = After(timeoutMs);
    for (;;) {
        const ssize_t count = m_port.Read(buffer + done, length - done);
        if (count < 0)
            return FailErrno(errno);
        done += static_cast<uint32_t>(count);
        if (read != nullptr)
            *read = done;
        // Non-waiting reads answer with what there is.
        if (!m_readWaits || done == length)
            return Settle(overlapped, true);
        if (overlapped != nullptr)
            return Settle(overlapped, false);
        using Wait = tvrk::serial::SerialPort::Wait;
        const Wait wait = m_port.WaitReadable(timeoutMs < 0 ? -1 : MillisecondsLeft(deadline), -1);
        if (wait == Wait::TimedOut)
            return Fail(kTimeout);
        // A hang-up is an outcome of the wait and not a failed call, so the error number is
        // supplied here instead of being taken from errno.
        if (wait == Wait::Hangup)
            return FailErrno(EIO);
        if (wait == Wait::Failed)
            return FailErrno(errno);
    }
}

// Needs a port opened overlapped, since WaitEvent refuses a structure otherwise and the answer is
// 7. It also needs received characters in the mask and non-waiting reads, both as Open leaves
// them.
int32_t CSerial::ReadReply(char* buffer, int32_t timeoutSeconds)
{
    static constexpr int kTailMs = 2000;
    static constexpr uint32_t kPiece = 100;
    if (buffer == nullptr)
        return 7;
    buffer[0] = '\0';
    size_t kept = 0;
    tvrk::serial::StopEvent& stop = tvrk::serial::StopEvent::Shared();
    bool received = false;
    // Before any character the whole time-out counts, however many events come and go.
    const auto firstDeadline = After(timeoutSeconds < 0 ? 0 : static_cast<int64_t>(timeoutSeconds) * 1000);
    auto tailDeadline = After(kTailMs);
    for (;;) {
        // Passing a structure makes WaitEvent return at once, so the wait below can watch the stop
        // event together with the port.
        CSerialOverlapped wait;
        if (WaitEvent(&wait, -1) != 0)
            return 7;
        if (wait.pending) {
            int timeoutMs = received ? MillisecondsLeft(tailDeadline)
                                     : (timeoutSeconds < 0 ? -1 : MillisecondsLeft(firstDeadline));
            using Wait = tvrk::serial::SerialPort::Wait;
            const Wait result = m_port.WaitReadable(timeoutMs, stop.Descriptor());
            // Silence after the first characters is the normal end of a reply, while silence
            // before them is the time-out.
            if (result == Wait::TimedOut)
                return received ? 0 : 3;
            if (result == Wait::Stopped) {
                stop.Consume();
                return 0;
            }
            if (result == Wait::Failed) {
                m_lastError = tvrk::serial::WindowsError(errno);
                return 7;
            }
            // WaitEvent looked before this wait began, so what woke it has to be collected now or
            // GetEventType would find nothing.
            Collect(result == Wait::Hangup);
        }
        const int32_t events = GetEventType();
        // Tested before the characters, so a line error ends the reply even when bytes came with
        // it.
        if ((events & kEventLineError) != 0)
            return 1;
        if ((events & kEventReceived) != 0) {
            // Drains the port in pieces until a read brings nothing. In waiting mode a read would
            // instead hold on for a full piece.
            for (;;) {
                char piece[kPiece];
                uint32_t count = 0;
                if (Read(piece, kPiece, &count, nullptr, -1) != 0)
                    return 8;
                if (count == 0)
                    break;
                received = true;
                // Characters past the buffer are read and dropped.
                const size_t take = std::min<size_t>(count, kReplySize - 1 - kept);
                // The limit keeps one byte for the NUL. With 1000 kept and 100 read, 23 are copied
                // and the NUL lands at index 1023; later pieces copy 0.
                std::memcpy(buffer + kept, piece, take);
                kept += take;
                buffer[kept] = '\0';
            }
            tailDeadline = After(kTailMs);
        } else if (received && MillisecondsLeft(tailDeadline) == 0) {
            // Reached when an event without characters, such as a break, woke the loop. Both
            // deadlines are checked here as well, so such events cannot put off the end.
            return 0;
        } else if (!received && timeoutSeconds >= 0 && MillisecondsLeft(firstDeadline) == 0) {
            return 3;
        }
    }
}
