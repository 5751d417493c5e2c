#pragma once
// The instrument interface through which colour pickers and measuring dialogs reach a
// spectrophotometer. Instrument drivers derive from it; this base answers every request
// with "not available". One instrument is current per plug-in module; the
// StSpectrometer... functions below forward to it and answer neutrally when there is none
// (0, false, -1, or nothing), so every dialog works unchanged without an instrument.
//
// Sixteen signed 32-bit parameters, indexes 0 to 15, start as 3, 0, 0, 9600, 1 and then 0:
// drivers read them as settings (2 the serial port, 3 its transmission rate, 4 what the
// measuring dialogs pass to the spot dialog).
// Measurement modes: 1 emission spot, 2 reflectance spot, 3 reflectance scan.
// Error texts have their length in the first byte, at most 255 bytes after it.

#include <array>
#include <cstdint>

class CStSpectrometer
{
public:
    static constexpr int32_t kParameterCount = 16;

    // With makeCurrent set the new instrument becomes the current one.
    explicit CStSpectrometer(bool makeCurrent);
    virtual ~CStSpectrometer();
    CStSpectrometer(const CStSpectrometer&) = delete;
    CStSpectrometer& operator=(const CStSpectrometer&) = delete;

    // 1 here; drivers answer their own kind.
    virtual int32_t GetInstrumentType();
    // Non-zero when an instrument is connected and ready; 0 here.
    virtual int32_t IsConnected();
    // The text of an error number; here an empty text (only the length byte, 0).
    virtual void GetErrorText(int16_t code, unsigned char* text);
    // Non-zero when the instrument asks for a measurement (its button); 0 here.
    virtual int32_t Poll();
    // Whether a measurement can be started on the program's request; true here.
    virtual bool CanMeasure();
    virtual bool IsCalibrated(int32_t mode, int32_t value);
    virtual void ResetCalibration();
    // Measurements and calibration: 0 on success, else an error number; -1 here.
    virtual int16_t Calibrate(int32_t mode, int32_t value, int32_t option);
    // One reading as four floats (or bytes) and the colour type it came in.
    virtual int16_t MeasureSpot(int32_t mode, int16_t type, float color[4], int16_t* typeOut, int32_t option);
    virtual int16_t MeasureSpot8(int32_t mode, int16_t type, uint8_t color[4], int16_t* typeOut,
                                 int32_t option);
    // A strip of at most capacity colours, four values each; the count read, the colour
    // type they came in, and a value passed through to the driver.
    virtual int16_t MeasureScan(int32_t mode, int16_t type, int32_t capacity, float* colors, int32_t* count,
                                int16_t* typeOut, void* scanParameter);
    virtual int16_t MeasureScan8(int32_t mode, int16_t type, int32_t capacity, uint8_t* colors,
                                 int32_t* count, int16_t* typeOut, void* scanParameter);
    // 0, or -1 (value untouched) for an index outside 0..15 or a null address.
    virtual int32_t GetParameter(int32_t index, int32_t* value);
    // 0, or -1 (nothing changed) for an index outside 0..15.
    virtual int32_t SetParameter(int32_t index, int32_t value);
    // Drivers open their connection here and count nested opens; nothing here.
    virtual void Open();
    // Drivers close when the last open ends; nothing here.
    virtual void Close();

    // The current instrument, or null.
    static CStSpectrometer* GetCurrent();
    static void SetCurrent(CStSpectrometer* instrument);

private:
    std::array<int32_t, kParameterCount> m_parameters{3, 0, 0, 9600, 1};
};

int32_t StSpectrometerGetState();
void StSpectrometerGetMessage(int16_t code, unsigned char* text);
int32_t StSpectrometerPoll();
bool StSpectrometerCanMeasure();
bool StSpectrometerIsCalibrated(int32_t mode, int32_t value);
// The same call under its other name: true when the current instrument is ready to
// measure in the mode without the user's help (a driver may enter the mode on the way);
// false without an instrument. Keeps no state.
bool StSpectrometerSetMode(int32_t mode, int32_t flag);
// The process-wide measuring mode (1 emission spot, 2 reflectance spot, 3 reflectance
// scan; 2 at first) that the measuring dialogs and prompts pass to the instrument.
int16_t GetSpectrometerMeasuringMode();
void SetSpectrometerMeasuringMode(int16_t mode);
void StSpectrometerResetCalibration();
int16_t StSpectrometerCalibrate(int32_t mode, int32_t value, int32_t option);
int16_t StSpectrometerMeasureSpot(int32_t mode, int16_t type, float color[4], int16_t* typeOut,
                                  int32_t option);
int16_t StSpectrometerMeasureSpot8(int32_t mode, int16_t type, uint8_t color[4], int16_t* typeOut,
                                   int32_t option);
int16_t StSpectrometerMeasureScan(int32_t mode, int16_t type, int32_t capacity, float* colors, int32_t* count,
                                  int16_t* typeOut, void* scanParameter);
int16_t StSpectrometerMeasureScan8(int32_t mode, int16_t type, int32_t capacity, uint8_t* colors,
                                   int32_t* count, int16_t* typeOut, void* scanParameter);
int32_t StSpectrometerGetParameter(int32_t index, int32_t* value);
int32_t StSpectrometerSetParameter(int32_t index, int32_t value);
// A measuring dialog starts polling when it opens and stops when it closes.
void StSpectrometerStartPolling();
void StSpectrometerStopPolling();
