/*
 * Turns the lines an instrument prints on a serial port into stored Lab readings. Poll waits on
 * the port through CXRiteSp::ReadReply, which parses what arrives and keeps the last complete set
 * of L, a and b. MeasureSpot and MeasureSpot8 hand out that stored set without touching the port,
 * so they repeat the same reading until a newer one is parsed. Open has to come first, because it
 * makes the CXRiteSp that polling and measuring work through, and the Close that matches the first
 * Open drops it together with its values.
 */
#include "plugins/colorations/instruments/CXRite.h"

#include "libs/utilities/NString.h"
#include "libs/utilities/NStringTokenizer.h"

#include <cmath>
#include <cstring>
#include <string>

CXRiteSp::~CXRiteSp()
{
    Disconnect();
}

bool CXRiteSp::Connect(const char* port, int32_t speed)
{
    m_port = std::make_unique<CSerial>();
    if (m_port->Open(port, 0, 0, true, speed, 8, 0, 0) != 0) {
        m_port.reset();
        return false;
    }
    return true;
}

bool CXRiteSp::Disconnect()
{
    if (m_port) {
        m_port->Close();
        m_port.reset();
    }
    return true;
}

int32_t CXRiteSp::ReadReply(int32_t timeoutSeconds)
{
    if (!m_port)
        return -1;
    char reply[CSerial::kReplySize];
    const int32_t result = m_port->ReadReply(reply, timeoutSeconds);
    if (result == 0)
        ParseReply(reply, sizeof reply);
    return result;
}

void CXRiteSp::SetResultType(const char* type)
{
    const size_t length = type != nullptr ? ::strnlen(type, sizeof m_resultType - 1) : 0;
    if (length != 0)
        std::memcpy(m_resultType, type, length);
    m_resultType[length] = '\0';
}

bool CXRiteSp::SetValue(int32_t index, const char* text)
{
    if (index < 0 || index > 2 || text == nullptr)
        return false;
    // Finite is tested both as double and as float: 1e300 passes as a double but has no finite
    // float, so it is refused and the old value stays.
    const double value = NString::StringToDouble(text);
    const float stored = static_cast<float>(value);
    if (!std::isfinite(value) || !std::isfinite(stored))
        return false;
    m_values[index] = stored;
    return true;
}

void CXRiteSp::ParseReply(const char* reply, size_t length)
{
    if (reply == nullptr)
        return;
    const std::string text(reply, ::strnlen(reply, length));
    const NStringTokenizer tokens(NString(text, NString::kEncodingLatin1), NString(" \t\r\n"),
                                  NStringTokenizer::kIgnoreEmpty);
    const size_t count = tokens.count();
    size_t sp = 0;
    // The "SP" token may stand anywhere in the reply. Comparing from position 0 also works for
    // tokens shorter than two characters, which simply differ.
    while (sp < count && tokens[sp].compare(0, 2, "SP") != 0)
        ++sp;
    if (sp == count || count < 6)
        return;
    // The values of the sequence being read: L, then a, then b, each after its letter.
    const std::string* found[3] = {nullptr, nullptr, nullptr};
    static constexpr const char* kLetters[3] = {"L", "a", "b"};
    size_t next = 0;
    // Stopping one token early guarantees that a letter has a token after it. In "SP 1 L 52.3 a
    // -1.2 b 4.0" the letters at 2, 4 and 6 take the values at 3, 5 and 7; unknown tokens in
    // between are skipped, and a new "L" starts the sequence again.
    for (size_t i = 0; i + 1 < count; ++i) {
        const std::string& token = tokens[i];
        if (token == "L") {
            found[0] = &tokens[i + 1];
            next = 1;
            ++i;
        } else if (next > 0 && token == kLetters[next]) {
            found[next] = &tokens[i + 1];
            ++i;
            if (++next == 3) {
                // All three finite, or the sequence does not count.
                const float previous[3] = {m_values[0], m_values[1], m_values[2]};
                bool finite = true;
                // SetValue stores at once, so a bad b would leave the new L and a beside the old
                // b; the saved copy puts all three back.
                for (int32_t k = 0; k < 3 && finite; ++k)
                    finite = SetValue(k, found[k]->c_str());
                if (finite) {
                    SetResultType("LAB");
                } else {
                    std::memcpy(m_values, previous, sizeof m_values);
                }
                next = 0;
            }
        }
    }
}

const char* XRitePortName(int32_t parameter)
{
    switch (parameter) {
    case 1:
        return "COM2";
    case 2:
        return "COM3";
    case 3:
        return "COM4";
    default:
        return "COM1";
    }
}

int32_t XRiteSpeed(int32_t parameter)
{
    for (int32_t speed : {300, 600, 1200, 2400, 4800, 9600, 19200})
        if (parameter == speed)
            return speed;
    return 9600;
}

CXRite::CXRite(bool makeCurrent) : CStSpectrometer(makeCurrent) {}

CXRite::~CXRite()
{
    if (m_reply)
        m_reply->Disconnect();
}

void CXRite::Open()
{
    if (m_openCount != 0) {
        ++m_openCount;
        return;
    }
    int32_t port = 0;
    int32_t speed = 0;
    GetParameter(2, &port);
    GetParameter(3, &speed);
    m_reply = std::make_unique<CXRiteSp>();
    // A port that does not open leaves the driver without readings until the next
    // complete close and open.
    m_reply->Connect(XRitePortName(port), XRiteSpeed(speed));
    // Counted even when the port did not open, so each Open still pairs with one Close and m_reply
    // exists while the count is above zero.
    ++m_openCount;
}

void CXRite::Close()
{
    if (m_openCount <= 0)
        return;
    if (--m_openCount == 0) {
        m_reply->Disconnect();
        m_reply.reset();
    }
}

int32_t CXRite::Poll()
{
    if (!m_reply)
        return 0;
    return m_reply->ReadReply(1) == 0 ? 1 : 0;
}

int16_t CXRite::Encode(uint8_t bytes[3], int16_t* typeOut)
{
    if (!m_reply)
        return kNoReading;
    // Values are finite floats: rounding half away from zero stays within 32 bits once
    // held to the range a float reading can sensibly have.
    int64_t rounded[3];
    for (int32_t i = 0; i < 3; ++i) {
        const double value = std::round(static_cast<double>(m_reply->GetValue(i)));
        // The limit of 1e15 keeps the multiplication by 255 below inside 64 bits.
        rounded[i] = static_cast<int64_t>(std::fmax(-1e15, std::fmin(1e15, value)));
    }
    // L of 50 gives 50 * 255 / 100 = 127. Values outside the byte range wrap: an a of -200 gives
    // -72, whose low 8 bits are 184.
    bytes[0] = static_cast<uint8_t>(static_cast<uint64_t>(rounded[0] * 255 / 100) & 0xff);
    bytes[1] = static_cast<uint8_t>(static_cast<uint64_t>(rounded[1] + 128) & 0xff);
    bytes[2] = static_cast<uint8_t>(static_cast<uint64_t>(rounded[2] + 128) & 0xff);
    if (std::strcmp(m_reply->GetResultType(), "LAB") != 0)
        return kNoReading;
    if (typeOut != nullptr)
        *typeOut = 3;
    return 0;
}

int16_t CXRite::MeasureSpot8(int32_t, int16_t, uint8_t color[4], int16_t* typeOut, int32_t)
{
    uint8_t bytes[3] = {};
    const int16_t result = Encode(bytes, typeOut);
    // The bytes are copied even when the result is kNoReading; before a first reading they are 0,
    // 128, 128. The fourth byte of color is left alone.
    if (m_reply && color != nullptr)
        std::memcpy(color, bytes, 3);
    return result;
}

int16_t CXRite::MeasureSpot(int32_t, int16_t, float color[4], int16_t* typeOut, int32_t)
{
    if (!m_reply)
        return kNoReading;
    if (color != nullptr) {
        for (int32_t i = 0; i < 3; ++i)
            color[i] = m_reply->GetValue(i);
        color[3] = 0.0f;
    }
    // The type is empty until a complete sequence has been parsed, so this tells a real reading
    // from the initial zeros.
    if (std::strcmp(m_reply->GetResultType(), "LAB") != 0)
        return kNoReading;
    if (typeOut != nullptr)
        *typeOut = 3;
    return 0;
}
