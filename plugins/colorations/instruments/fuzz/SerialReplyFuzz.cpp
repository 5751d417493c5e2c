// What comes down the serial line is the instrument's (or a broken cable's): whatever
// the bytes and however they are cut into pieces, the line reader must keep a prefix of
// them within its reply buffer, end the reply with its terminator and answer one of its
// codes when the line drops. The line is a pseudo-terminal played by the serial
// simulator; the first byte gives the size of the pieces, the rest is sent, then the
// line is dropped.
#include "platform/serial/SerialSimulator.h"
#include "plugins/colorations/instruments/CSerial.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 4096)
        return 0;
    const size_t piece = 1 + size_t(data[0]) * 8;
    const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);

    tvrk::serial::SerialSimulator line;
    if (!line.IsOpen())
        return 0;
    ::setenv("TVRK_SERIAL_PORTS", ("COM1=" + line.SlavePath()).c_str(), 1);
    tvrk::serial::StopEvent::Shared().Consume();
    CSerial port;
    if (port.Open("COM1", 0, 0, true, 9600, 8, 0, 0) != 0) {
        ::unsetenv("TVRK_SERIAL_PORTS");
        return 0;
    }
    for (size_t at = 0; at < bytes.size(); at += piece)
        line.Send(bytes.substr(at, piece));
    line.Hangup(20);

    // One byte past the reply buffer, so that a write past it is seen.
    char reply[CSerial::kReplySize + 1];
    std::memset(reply, 0x5a, sizeof reply);
    const int32_t result = port.ReadReply(reply, 1);
    if (result != 0 && result != 1 && result != 3 && result != 7 && result != 8)
        std::abort(); // a code the reader does not answer
    if (reply[CSerial::kReplySize] != 0x5a)
        std::abort(); // written past the reply buffer
    const char* end = static_cast<const char*>(std::memchr(reply, 0, CSerial::kReplySize));
    if (end == nullptr)
        std::abort(); // a reply without its terminator
    const size_t kept = size_t(end - reply);
    if (kept > bytes.size() || bytes.compare(0, kept, reply, kept) != 0)
        std::abort(); // the reply is not what the line carried
    port.Close();
    ::unsetenv("TVRK_SERIAL_PORTS");
    return 0;
}
