/*
 * Routes measuring requests from free functions to one current instrument, held as a plain pointer
 * that the constructor, the destructor and SetCurrent change. The base class answers with fixed
 * neutral values, apart from the parameter array, which it really stores and range-checks. The
 * free functions look the instrument up anew on each call, so a replacement takes effect at once.
 * The measuring mode is kept apart from the instrument.
 */
#include "framework/cms/CStSpectrometer.h"

#include <cstddef>

namespace {

CStSpectrometer* g_current = nullptr;

// One unsigned comparison covers both ends: -1 becomes 4294967295 and fails, 15 passes and 16
// fails.
bool InRange(int32_t index)
{
    return static_cast<uint32_t>(index) < static_cast<uint32_t>(CStSpectrometer::kParameterCount);
}

} // namespace

CStSpectrometer::CStSpectrometer(bool makeCurrent)
{
    if (makeCurrent)
        g_current = this;
}

CStSpectrometer::~CStSpectrometer()
{
    // Destroying an instrument that is no longer current leaves its successor installed.
    if (g_current == this)
        g_current = nullptr;
}

int32_t CStSpectrometer::GetInstrumentType()
{
    return 1;
}

int32_t CStSpectrometer::IsConnected()
{
    return 0;
}

void CStSpectrometer::GetErrorText(int16_t, unsigned char* text)
{
    // A zero length byte is the whole empty text; nothing after it is written.
    if (text)
        text[0] = 0;
}

int32_t CStSpectrometer::Poll()
{
    return 0;
}

bool CStSpectrometer::CanMeasure()
{
    // True even though IsConnected answers 0 here: the two are separate questions, and a caller
    // that needs a ready instrument asks both.
    return true;
}

bool CStSpectrometer::IsCalibrated(int32_t, int32_t)
{
    return false;
}

void CStSpectrometer::ResetCalibration() {}

int16_t CStSpectrometer::Calibrate(int32_t, int32_t, int32_t)
{
    return -1;
}

int16_t CStSpectrometer::MeasureSpot(int32_t, int16_t, float*, int16_t*, int32_t)
{
    return -1;
}

int16_t CStSpectrometer::MeasureSpot8(int32_t, int16_t, uint8_t*, int16_t*, int32_t)
{
    return -1;
}

int16_t CStSpectrometer::MeasureScan(int32_t, int16_t, int32_t, float*, int32_t*, int16_t*, void*)
{
    return -1;
}

int16_t CStSpectrometer::MeasureScan8(int32_t, int16_t, int32_t, uint8_t*, int32_t*, int16_t*, void*)
{
    return -1;
}

int32_t CStSpectrometer::GetParameter(int32_t index, int32_t* value)
{
    if (!InRange(index) || !value)
        return -1;
    *value = m_parameters[static_cast<size_t>(index)];
    return 0;
}

int32_t CStSpectrometer::SetParameter(int32_t index, int32_t value)
{
    if (!InRange(index))
        return -1;
    // The value itself is stored as given; its meaning is left to the driver that reads it.
    m_parameters[static_cast<size_t>(index)] = value;
    return 0;
}

void CStSpectrometer::Open() {}

void CStSpectrometer::Close() {}

CStSpectrometer* CStSpectrometer::GetCurrent()
{
    return g_current;
}

void CStSpectrometer::SetCurrent(CStSpectrometer* instrument)
{
    // Takes no ownership and neither closes the previous instrument nor opens the new one; null
    // leaves none current.
    g_current = instrument;
}

int32_t StSpectrometerGetState()
{
    CStSpectrometer* s = CStSpectrometer::GetCurrent();
    // The answer 0 stands both for no instrument and for one that is not connected.
    return s ? s->IsConnected() : 0;
}

void StSpectrometerGetMessage(int16_t code, unsigned char* text)
{
    // Without an instrument the buffer is not written, so callers put a length byte in it
    // beforehand if they read it afterwards.
    if (CStSpectrometer* s = CStSpectrometer::GetCurrent())
        s->GetErrorText(code, text);
}

int32_t StSpectrometerPoll()
{
    CStSpectrometer* s = CStSpectrometer::GetCurrent();
    return s ? s->Poll() : 0;
}

bool StSpectrometerCanMeasure()
{
    CStSpectrometer* s = CStSpectrometer::GetCurrent();
    return s && s->CanMeasure();
}

bool StSpectrometerIsCalibrated(int32_t mode, int32_t value)
{
    CStSpectrometer* s = CStSpectrometer::GetCurrent();
    return s && s->IsCalibrated(mode, value);
}

bool StSpectrometerSetMode(int32_t mode, int32_t flag)
{
    // The flag arrives as the value argument of IsCalibrated; the process-wide measuring mode
    // below is not changed.
    return StSpectrometerIsCalibrated(mode, flag);
}

namespace {

// Survives a change of instrument, and setting it calls no driver; it takes effect when a caller
// passes it on.
int16_t g_measuringMode = 2;

} // namespace

int16_t GetSpectrometerMeasuringMode()
{
    return g_measuringMode;
}

void SetSpectrometerMeasuringMode(int16_t mode)
{
    g_measuringMode = mode;
}

void StSpectrometerResetCalibration()
{
    if (CStSpectrometer* s = CStSpectrometer::GetCurrent())
        s->ResetCalibration();
}

int16_t StSpectrometerCalibrate(int32_t mode, int32_t value, int32_t option)
{
    CStSpectrometer* s = CStSpectrometer::GetCurrent();
    return s ? s->Calibrate(mode, value, option) : int16_t(-1);
}

int16_t StSpectrometerMeasureSpot(int32_t mode, int16_t type, float color[4], int16_t* typeOut,
                                  int32_t option)
{
    CStSpectrometer* s = CStSpectrometer::GetCurrent();
    // On the -1 given without an instrument, neither the colour nor its type is written, so the
    // status must be checked before reading them.
    return s ? s->MeasureSpot(mode, type, color, typeOut, option) : int16_t(-1);
}

int16_t StSpectrometerMeasureSpot8(int32_t mode, int16_t type, uint8_t color[4], int16_t* typeOut,
                                   int32_t option)
{
    CStSpectrometer* s = CStSpectrometer::GetCurrent();
    return s ? s->MeasureSpot8(mode, type, color, typeOut, option) : int16_t(-1);
}

int16_t StSpectrometerMeasureScan(int32_t mode, int16_t type, int32_t capacity, float* colors, int32_t* count,
                                  int16_t* typeOut, void* scanParameter)
{
    CStSpectrometer* s = CStSpectrometer::GetCurrent();
    // The count too is left alone without an instrument; it must not be used as a loop limit
    // before the status is known to be 0.
    return s ? s->MeasureScan(mode, type, capacity, colors, count, typeOut, scanParameter) : int16_t(-1);
}

int16_t StSpectrometerMeasureScan8(int32_t mode, int16_t type, int32_t capacity, uint8_t* colors,
                                   int32_t* count, int16_t* typeOut, void* scanParameter)
{
    CStSpectrometer* s = CStSpectrometer::GetCurrent();
    return s ? s->MeasureScan8(mode, type, capacity, colors, count, typeOut, scanParameter) : int16_t(-1);
}

int32_t StSpectrometerGetParameter(int32_t index, int32_t* value)
{
    CStSpectrometer* s = CStSpectrometer::GetCurrent();
    // The answer -1 covers a missing instrument as well as the base class's bad index or null
    // address.
    return s ? s->GetParameter(index, value) : -1;
}

int32_t StSpectrometerSetParameter(int32_t index, int32_t value)
{
    CStSpectrometer* s = CStSpectrometer::GetCurrent();
    return s ? s->SetParameter(index, value) : -1;
}

void StSpectrometerStartPolling()
{
    if (CStSpectrometer* s = CStSpectrometer::GetCurrent())
        s->Open();
}

void StSpectrometerStopPolling()
{
    // Reaches whichever instrument is current now. If it was changed since polling started, the
    // earlier one gets no matching Close, so nested opens stay balanced as long as the instrument
    // is kept between start and stop.
    if (CStSpectrometer* s = CStSpectrometer::GetCurrent())
        s->Close();
}
