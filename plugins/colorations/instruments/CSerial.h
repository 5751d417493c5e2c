#pragma once
// A serial port with the interface, result numbers and order of steps of a Windows
// overlapped port, over platform/serial's termios port. Results are Windows error
// numbers (0 success; the table of errno values is in the README), and the line reader's
// own codes 1-9. "Overlapped" here means the port does not block: an operation that
// cannot complete at once is either waited for by the port (with a time-out) or left
// pending in the caller's CSerialOverlapped, who then waits on GetDescriptor().
//
// Events (the mask bits): 1 received character and 128 line error are seen (a line error
// is a hung-up line, or a frame, parity or overrun count rising where the driver keeps
// counts), and 64 break where the driver counts breaks. 2 (event character), 8 (CTS),
// 16 (DSR), 32 (RLSD) and 256 (ring) cannot be seen through poll() and never fire.

#include "platform/serial/SerialPort.h"

#include <cstddef>
#include <cstdint>

// The caller's structure for an operation it waits for itself.
struct CSerialOverlapped
{
    // True when the operation did not complete at once.
    bool pending = false;
};

class CSerial
{
public:
    // Windows numbers the callers test for.
    static constexpr int32_t kInvalidFunction = 1;
    static constexpr int32_t kFileNotFound = 2;
    static constexpr int32_t kInvalidHandle = 6;
    static constexpr int32_t kInvalidParameter = 87;
    static constexpr int32_t kIoPending = 997;
    static constexpr int32_t kAlreadyInitialized = 1247;
    static constexpr int32_t kTimeout = 1460;
    static constexpr int32_t kInvalidArgument = static_cast<int32_t>(0x80070057u);

    static constexpr int32_t kEventReceived = 1;
    static constexpr int32_t kEventCharacter = 2;
    static constexpr int32_t kEventBreak = 64;
    static constexpr int32_t kEventLineError = 128;
    // Received character, CTS, DSR, RLSD, break, line error, ring.
    static constexpr int32_t kInstrumentMask = 505;

    // What ReadReply's buffer holds: at most one less characters, then a NUL.
    static constexpr size_t kReplySize = 1024;

    CSerial() = default;
    virtual ~CSerial();
    CSerial(const CSerial&) = delete;
    CSerial& operator=(const CSerial&) = delete;

    // The port name maps to a device (platform/serial); queue sizes are the driver's own
    // on Linux and only checked. 0, 1247 already open, 2 not found or busy, 4 Setup, 5
    // SetHandshaking, 9 SetMask or 6 SetReadTimeouts failed (the port then stays open).
    virtual int32_t Open(const char* port, uint32_t inputQueue, uint32_t outputQueue, bool overlapped,
                         int32_t baud, int32_t dataBits, int32_t parity, int32_t stopBits);
    virtual int32_t Close();
    // Parity 0 none, 1 odd, 2 even, 3 mark, 4 space (checked when not 0); stop bits 0 one,
    // 2 two (one and a half does not exist here: 87).
    virtual int32_t Setup(int32_t baud, int32_t dataBits, int32_t parity, int32_t stopBits);
    virtual int32_t SetEventChar(char character, bool adjustMask);
    virtual int32_t SetMask(int32_t mask);
    virtual int32_t WaitEvent(CSerialOverlapped* overlapped, int32_t timeoutMs);
    // 0 off, 1 hardware (RTS/CTS), 2 software (XON/XOFF both ways).
    virtual int32_t SetHandshaking(int32_t mode);
    // 0 a read answers at once with what is there, 1 a read waits for all it asked for.
    virtual int32_t SetReadTimeouts(int32_t mode);
    virtual int32_t GetBaudRate();
    virtual int32_t GetDataBits();
    virtual int32_t GetParity();
    virtual int32_t GetStopBits();
    virtual int32_t GetHandshaking();
    virtual int32_t GetEventMask();
    virtual char GetEventChar();
    virtual int32_t WriteText(const char* text, uint32_t* written, CSerialOverlapped* overlapped,
                              int32_t timeoutMs);
    virtual int32_t Write(const void* data, uint32_t length, uint32_t* written, CSerialOverlapped* overlapped,
                          int32_t timeoutMs);
    virtual int32_t Read(void* buffer, uint32_t length, uint32_t* read, CSerialOverlapped* overlapped,
                         int32_t timeoutMs);
    // The instrument's line reader, into kReplySize bytes: waits up to timeoutSeconds (-1
    // without limit) for the first characters, then takes characters until 2000 ms pass
    // without any. 0 read (or ended by the process's stop event), 1 line error, 3 nothing
    // within the time-out, 7 no wait could be started, 8 a read failed.
    virtual int32_t ReadReply(char* buffer, int32_t timeoutSeconds);

    // The fired events that are watched; the fired events are cleared.
    int32_t GetEventType();
    int32_t GetLastError() const { return m_lastError; }
    // What a caller with a pending operation waits on (poll for reading); -1 when closed.
    int GetDescriptor() const { return m_port.Descriptor(); }
    bool IsOpen() const { return m_port.IsOpen(); }

private:
    int32_t Fail(int32_t error);
    int32_t FailErrno(int error);
    // 0 when open, else fails with 6.
    int32_t Check();
    // 1 when the operation may not run on a port opened without overlapped mode.
    int32_t CheckMode(const CSerialOverlapped* overlapped, int32_t timeoutMs);
    // Adds what happened on the port to the fired events; true when any is watched.
    bool Collect(bool hungUp);
    int32_t ReadAll(unsigned char* buffer, uint32_t length, uint32_t* read, CSerialOverlapped* overlapped,
                    int32_t timeoutMs);

    int32_t m_lastError = 0;
    tvrk::serial::SerialPort m_port;
    int32_t m_fired = 0;
    int32_t m_mask = 0;
    bool m_overlapped = false;
    bool m_readWaits = false;
    char m_eventChar = 0;
    uint64_t m_lineErrors = 0;
    uint64_t m_breaks = 0;
};
