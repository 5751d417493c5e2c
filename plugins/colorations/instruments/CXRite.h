#pragma once
// The X-Rite driver: an instrument on a serial port that prints a line per reading when
// the user measures on it. The program never triggers it and it needs no calibration.
// Instrument kind 5. Parameter 2 picks the port (1, 2, 3: "COM2" to "COM4", else
// "COM1"), parameter 3 the speed (300 to 19200 baud, else 9600).
//
// Readings are Lab: MeasureSpot answers L (0 to 100), a and b as the instrument printed
// them, as the other drivers do; MeasureSpot8 answers the byte encoding (L x 255 / 100,
// a + 128, b + 128, each kept to its low 8 bits).

#include "framework/cms/CStSpectrometer.h"
#include "plugins/colorations/instruments/CSerial.h"

#include <cstddef>
#include <cstdint>
#include <memory>

// The open port and the instrument's last parsed reply.
class CXRiteSp
{
public:
    CXRiteSp() = default;
    virtual ~CXRiteSp();
    CXRiteSp(const CXRiteSp&) = delete;
    CXRiteSp& operator=(const CXRiteSp&) = delete;

    // Opens the port (overlapped, 8 data bits, no parity, one stop bit); true when open.
    bool Connect(const char* port, int32_t speed);
    bool Disconnect();
    // -1 without a port, else CSerial::ReadReply's code; on 0 the reply is parsed.
    int32_t ReadReply(int32_t timeoutSeconds);
    // Takes the first "SP..." reply of at least six tokens; its last complete "L" value "a"
    // value "b" value sequence with finite numbers sets the result type "LAB" and the
    // values. Anything else leaves them. Reads length bytes at most, up to a NUL.
    void ParseReply(const char* reply, size_t length);

    // At most 11 characters are kept.
    void SetResultType(const char* type);
    // The number text read as a double; a text that reads as no finite float is refused.
    // false for an index outside 0-2 or a refused text.
    bool SetValue(int32_t index, const char* text);

    const char* GetResultType() const { return m_resultType; }
    float GetValue(int32_t index) const { return index >= 0 && index < 3 ? m_values[index] : 0.0f; }
    CSerial* GetPort() { return m_port.get(); }

private:
    char m_resultType[12] = {};
    float m_values[3] = {0.0f, 0.0f, 0.0f};
    std::unique_ptr<CSerial> m_port;
};

class CXRite : public CStSpectrometer
{
public:
    static constexpr int16_t kNoReading = -9998;

    explicit CXRite(bool makeCurrent);
    ~CXRite() override;

    int32_t GetInstrumentType() override { return 5; }
    int32_t IsConnected() override { return 1; }
    // 1 when a reply was read within a second (whatever it held), else 0.
    int32_t Poll() override;
    bool CanMeasure() override { return false; }
    bool IsCalibrated(int32_t, int32_t) override { return true; }
    void ResetCalibration() override {}
    int16_t Calibrate(int32_t, int32_t, int32_t) override { return 0; }
    int16_t MeasureSpot(int32_t mode, int16_t type, float color[4], int16_t* typeOut,
                        int32_t option) override;
    int16_t MeasureSpot8(int32_t mode, int16_t type, uint8_t color[4], int16_t* typeOut,
                         int32_t option) override;
    // Opens the port on the first call; nested calls are counted.
    void Open() override;
    // Closes the port when the last open ends.
    void Close() override;

    // The measuring dialogs' names of two operations of the interface.
    bool PrepareMode(int32_t mode) { return IsCalibrated(mode, 0); }
    void GetMessage(int16_t code, unsigned char* text) { GetErrorText(code, text); }

    CXRiteSp* GetReply() { return m_reply.get(); }
    int32_t GetOpenCount() const { return m_openCount; }

private:
    // The three bytes of the last reading, or kNoReading.
    int16_t Encode(uint8_t bytes[3], int16_t* typeOut);

    std::unique_ptr<CXRiteSp> m_reply;
    int32_t m_openCount = 0;
};

// The port name and speed parameters 2 and 3 select.
const char* XRitePortName(int32_t parameter);
int32_t XRiteSpeed(int32_t parameter);
